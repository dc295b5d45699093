// Naming a layer as one undoable step.
#include "layers/rename_undo.h"

#include <cstdlib>
#include <cstring>

#include "layers/layer_events.h"

namespace {

char *copy_of(const char *text) {
    if (text == nullptr)
        return nullptr;
    const std::size_t length = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(length));
    if (copy != nullptr)
        std::memcpy(copy, text, length);
    return copy;
}

}  // namespace

LayerRenameUndoable::LayerRenameUndoable(HostObject *root, const char *before, const char *after)
    : root_(root), before_(copy_of(before)), after_(copy_of(after)), had_text_(before != nullptr) {}

LayerRenameUndoable::~LayerRenameUndoable() {
    std::free(before_);
    std::free(after_);
}

void LayerRenameUndoable::execute() {
    if (ac_get_world() == root_)
        object_set_userdata(root_, after_);
    redraw_all();
    display_status();
    // The first run is the command's own, which brings the dialog up to date itself.
    if (performed_)
        report_layer_change(kNamesChanged);
    performed_ = true;
}

void LayerRenameUndoable::undo() {
    // The host interface promises nothing for a null text: a root that had none gets an empty one.
    if (ac_get_world() == root_)
        object_set_userdata(root_, had_text_ ? before_ : "");
    redraw_all();
    display_status();
    report_layer_change(kNamesChanged);
}
