// Naming a layer as one undoable step.
#include "layers/rename_undo.h"

#include <cstdlib>
#include <cstring>

#include "layers/layer_events.h"

namespace {

// A copy of length bytes at bytes, NUL-terminated, from malloc; null for null bytes or when
// memory ran out.
char *copy_of(const char *bytes, std::size_t length) {
    if (bytes == nullptr)
        return nullptr;
    auto *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

// True when layer's first name line in text is exactly line (null: the layer has none).
bool first_line_is(const char *text, int layer, const char *line, std::size_t length) {
    const LayerName found = find_layer_name_line(text, layer);
    if (found.text == nullptr || line == nullptr)
        return found.text == nullptr && line == nullptr;
    return found.length == length && std::memcmp(found.text, line, length) == 0;
}

}  // namespace

LayerRenameUndoable::LayerRenameUndoable(HostObject *root, int layer, const char *old_line,
                                         std::size_t old_length, const char *new_line, std::size_t new_length,
                                         bool had_text)
    : root_(root), layer_(layer), old_line_(copy_of(old_line, old_length)), old_length_(old_length),
      new_line_(copy_of(new_line, new_length)), new_length_(new_length), had_text_(had_text),
      ready_((old_line == nullptr || old_line_ != nullptr) && (new_line == nullptr || new_line_ != nullptr)) {
}

LayerRenameUndoable::~LayerRenameUndoable() {
    std::free(old_line_);
    std::free(new_line_);
}

char *LayerRenameUndoable::replayed(const char *text, bool forward, bool *left) {
    const char *from = forward ? old_line_ : new_line_;
    const std::size_t from_length = forward ? old_length_ : new_length_;
    *left = !first_line_is(text, layer_, from, from_length);
    if (*left)
        return nullptr;
    if (forward) {
        if (new_line_ != nullptr)
            return with_layer_name_line(text, layer_, new_line_, new_length_);
        // The lines go again, and are noted again: the text may have changed since the last time.
        removed_.clear();
        return with_layer_name(text, layer_, "", nullptr, &removed_);
    }
    if (old_line_ == nullptr)
        return without_first_layer_name(text, layer_);
    if (new_line_ != nullptr)
        return with_layer_name_line(text, layer_, old_line_, old_length_);
    return removed_.restored_into(text != nullptr ? text : "");
}

void LayerRenameUndoable::replay(bool forward) {
    // The root of the scene the step was made in: the world, unless the scene was replaced.
    if (ac_get_world() == root_) {
        const char *text = ac_object_get_data(root_);
        bool left = false;
        char *result = replayed(text, forward, &left);
        if (left) {
            display_message("layer : the name of layer %d was edited since; left as it is", layer_);
        } else if (result == nullptr) {
            windows_message_dialog(forward ? "layer : out of memory: the layer was not renamed"
                                           : "layer : out of memory: the rename was not undone");
        } else {
            // A root that had no text before the step has none after its undo.
            const bool none = !forward && !had_text_ && result[0] == '\0';
            object_set_userdata(root_, none ? nullptr : result);
        }
        std::free(result);
    }
    redraw_all();
    display_status();
}

void LayerRenameUndoable::execute() {
    replay(true);
    // The first run is the command's own, which brings the dialog up to date itself.
    if (performed_)
        report_layer_change(kNamesChanged);
    performed_ = true;
}

void LayerRenameUndoable::undo() {
    replay(false);
    report_layer_change(kNamesChanged);
}
