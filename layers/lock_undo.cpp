// Locking and unlocking a layer as one undoable step.
#include "layers/lock_undo.h"

#include <cstdlib>

#include "layers/layer_events.h"

LayerLockUndoable::LayerLockUndoable(RootLineEdit *edit, int layer, bool lock, const LayerTable &table)
    : edit_(edit), layer_(layer), lock_(lock), snapshot_(lock ? ac_selection_get_snapshot() : nullptr),
      generation_(table.generation()), before_(table.switch_state()), after_(before_) {
    // A lock ends an isolation, as a show or a hide does.
    after_.isolation = Isolation();
}

LayerLockUndoable::~LayerLockUndoable() {
    // The host has no release function for snapshots: they are single malloc blocks.
    std::free(snapshot_);
    delete edit_;
}

void LayerLockUndoable::replay(bool forward) {
    restore_switches(generation_, forward ? after_ : before_);
    switch (edit_->replay(forward)) {
    case RootLineEdit::Outcome::kLeft:
        display_message("layer : the lock of layer %d was edited since; left as it is", layer_);
        break;
    case RootLineEdit::Outcome::kNoMemory:
        windows_message_dialog("layer : out of memory: the layer's lock was not changed");
        break;
    case RootLineEdit::Outcome::kDone:
    case RootLineEdit::Outcome::kNoRoot:
        break;
    }
    if (lock_ && forward) {
        // The layer's selected members leave the selection: only an existing table knows them.
        if (LayerTable *table = existing_instance()) {
            bool locked[LAYER_COUNT] = {};
            locked[layer_] = true;
            table->unselect_members(locked);
        }
    } else if (lock_ && snapshot_ != nullptr) {
        ac_selection_restore_from_snapshot(snapshot_);
    }
    redraw_all();
    display_status();
}

void LayerLockUndoable::execute() {
    const StepRun run;
    replay(true);
    // The first run is the command's own, which brings the dialog up to date itself.
    if (performed_)
        report_layer_change(kRootTextChanged | kSwitchesChanged);
    performed_ = true;
}

void LayerLockUndoable::undo() {
    const StepRun run;
    replay(false);
    report_layer_change(kRootTextChanged | kSwitchesChanged);
}
