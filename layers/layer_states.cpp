// Layer states: every layer's switch and lock kept under a name, a line of the root's data text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "layers/layer_events.h"
#include "layers/layer_names.h"
#include "layers/layer_table.h"
#include "layers/rename_undo.h"
#include "layers/state_restore_undo.h"

namespace {

// Maps a layer's switch to its character in a state line: S for shown, H for hidden, and '-' for
// unset or for any value outside the three, since the switch falls through to the final return.
char switch_character(LayerSwitch state) {
    switch (state) {
    case LayerSwitch::kShown:
        return 'S';
    case LayerSwitch::kHidden:
        return 'H';
    case LayerSwitch::kUnset:
        break;
    }
    return '-';
}

// The state's name as typed, cleaned as a layer name is; null when memory ran out (said so).
char *state_name(const char *typed) {
    char *name = clean_layer_name(typed);
    // clean_layer_name gives null only when memory ran out; an empty typed name comes back as an
    // empty text, so each caller still sees it and decides what an empty name means.
    if (name == nullptr)
        windows_message_dialog("layer : out of memory: the layer state was not changed");
    return name;
}

void report_unknown(const char *name) {
    display_message("layer : no layer state named %s", name);
}

// Hands a state's line step to the host. Takes over edit.
void add_line_step(const char *step, RootLineEdit *edit, const char *name) {
    // Names are at most LAYER_NAME_MAX_BYTES (100) bytes, so the message with its fixed words
    // stays well inside the 200 bytes; snprintf would cut a longer one rather than overrun.
    char left[200];
    std::snprintf(left, sizeof left, "layer : the layer state %s was edited since; left as it is", name);
    add_root_line_step(step, edit, left, "layer : out of memory: the layer state was not changed");
}

}  // namespace

void LayerTable::save_layer_state(const char *typed_name) {
    char *name = state_name(typed_name);
    if (name == nullptr)
        return;
    // Only saving refuses an empty name; deleting and restoring just look the name up.
    if (name[0] == '\0') {
        std::free(name);
        display_message("layer : a layer state needs a name");
        return;
    }
    HostObject *root = ac_get_world();
    const char *text = ac_object_get_data(root);
    // "//layerstate ", the ten switches, a space, the ten locks, a space, the name.
    const std::size_t name_length = std::strlen(name);
    // Example: for the name "Review" the line is 13 prefix bytes, 10 switches, a space, 10 locks,
    // a space and 6 name bytes, 41 in all; one more byte is allocated for the NUL that the name's
    // copy brings along.
    const std::size_t length = LAYER_STATE_PREFIX_LENGTH + 2 * std::size_t{LAYER_COUNT + 1} + name_length;
    auto *line = static_cast<char *>(std::malloc(length + 1));
    if (line == nullptr) {
        std::free(name);
        windows_message_dialog("layer : out of memory: the layer state was not changed");
        return;
    }
    std::memcpy(line, LAYER_STATE_PREFIX, LAYER_STATE_PREFIX_LENGTH);
    char *switches = line + LAYER_STATE_PREFIX_LENGTH;
    char *locks = switches + LAYER_COUNT + 1;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        switches[layer] = switch_character(switch_state_.switches[layer]);
        // Switches come from the table's own state, locks from the lock lines already in the root
        // text, so a state records both as they stand now.
        locks[layer] = layer_locked(text, layer) ? 'L' : '-';
    }
    switches[LAYER_COUNT] = ' ';
    locks[LAYER_COUNT] = ' ';
    std::memcpy(locks + LAYER_COUNT + 1, name, name_length + 1);
    // A state saved again as it is: nothing changes, no step.
    const RootLineKey key = RootLineKey::state_named(name);
    // The whole new line is compared with the state's first existing line, so a state whose
    // switches, locks and name all match records no step.
    const LayerName old_line = find_root_line(text, key);
    if (old_line.text == nullptr || old_line.length != length ||
        std::memcmp(old_line.text, line, length) != 0) {
        add_line_step("Save layer state",
                      new (std::nothrow) RootLineEdit(root, key, old_line.text, old_line.length, line, length,
                                                      text != nullptr),
                      name);
    }
    // The line and the name are freed only after the step has been handed over.
    std::free(line);
    std::free(name);
}

void LayerTable::delete_layer_state(const char *typed_name) {
    char *name = state_name(typed_name);
    if (name == nullptr)
        return;
    HostObject *root = ac_get_world();
    const char *text = ac_object_get_data(root);
    const RootLineKey key = RootLineKey::state_named(name);
    const LayerName old_line = find_root_line(text, key);
    if (old_line.text == nullptr)
        report_unknown(name);
    else
        add_line_step("Delete layer state",
                      new (std::nothrow)
                          RootLineEdit(root, key, old_line.text, old_line.length, nullptr, 0, true),
                      name);
    std::free(name);
}

void LayerTable::restore_layer_state(const char *typed_name) {
    char *name = state_name(typed_name);
    if (name == nullptr)
        return;
    HostObject *root = ac_get_world();
    const char *text = ac_object_get_data(root);
    const LayerState state = find_layer_state(text, name);
    if (state.name.text == nullptr) {
        report_unknown(name);
        std::free(name);
        return;
    }
    // The name can go now: the state's views point into the root text, not into the name.
    std::free(name);
    char switches[LAYER_COUNT];
    char locks[LAYER_COUNT];
    // The ten switches and locks are copied into local arrays, so the loop below reads fixed
    // copies rather than the view into the root text.
    std::memcpy(switches, state.switches, LAYER_COUNT);
    std::memcpy(locks, state.locks, LAYER_COUNT);

    // One census for the layers to show or hide; their members as lists the step keeps.
    take_census(kAllLayers, true);
    List *members[LAYER_COUNT] = {};
    signed char visibility[LAYER_COUNT] = {};
    RootLineEdit *lock_edits[LAYER_COUNT] = {};
    SwitchState after = switch_state_;
    // The state's after switches start from the current ones with isolation cleared; layers whose
    // switch is '-' keep theirs.
    after.isolation = Isolation();
    bool complete = true;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        // A '-' switch leaves the layer alone: visibility stays 0 and no member list is taken.
        if (switches[layer] != '-') {
            const bool show = switches[layer] == 'S';
            visibility[layer] = static_cast<signed char>(show ? 1 : -1);
            after.switches[layer] = show ? LayerSwitch::kShown : LayerSwitch::kHidden;
            members[layer] = member_list(layer);
        }
        const bool lock = locks[layer] == 'L';
        // A lock edit is made only where the state differs from now. For example, 'L' on an
        // unlocked layer 3 adds its lock line, and '-' on a locked layer removes the existing one.
        if (lock == layer_locked(text, layer))
            continue;
        char line[LAYER_LOCK_LINE_LENGTH];
        make_lock_line(layer, line);
        const RootLineKey key = RootLineKey::lock(layer);
        const LayerName old_line = find_root_line(text, key);
        lock_edits[layer] =
            new (std::nothrow) RootLineEdit(root, key, old_line.text, old_line.length, lock ? line : nullptr,
                                            lock ? sizeof line : 0, text != nullptr);
        // A single failed allocation means no record is made at all.
        complete = complete && lock_edits[layer] != nullptr;
    }
    auto *record = complete ? new (std::nothrow)
                                  LayerStateRestoreUndoable(members, visibility, lock_edits, after, *this)
                            : nullptr;
    if (record == nullptr || !record->ready()) {
        // The lists and edits are freed here only when no record was made; a record that was made
        // was given them, and deleting it is the only cleanup done for them.
        if (record == nullptr) {
            for (int layer = 0; layer < LAYER_COUNT; ++layer) {
                list_free(&members[layer]);
                delete lock_edits[layer];
            }
        }
        delete record;
        windows_message_dialog("layer : out of memory: the layer state was not restored");
        return;
    }
    // The host performs the record at once and owns it from here on.
    add_undoable("Restore layer state", record);
}
