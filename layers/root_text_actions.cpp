// Naming, locking and the layer states: steps on the root's data text.
#include "layers/root_text_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "layers/messages.h"
#include "layers/root_line_undo.h"
#include "layers/root_lines.h"
#include "layers/state_restore_undo.h"

namespace {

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

// The edit of the key's first line of the root's text into line (length bytes; null: every line
// of the key goes), from new, or null when memory ran out; null too (with *changed false) when it
// would change nothing.
RootLineEdit *edit_of(const RootLineKey &key, const char *line, std::size_t length, bool *changed) {
    // edit_of decides whether anything changes. With a null line, it changes only when a line for
    // the key exists. Otherwise it changes when no line exists, the lengths differ or the bytes
    // differ. So renaming to "//layername3 Wings" when that exact line is already there returns
    // null with *changed false.
    HostObject *root = ac_get_world();
    const Piece old_line = find_root_line(ac_object_get_data(root), key);
    *changed = line == nullptr ? old_line.bytes != nullptr
                               : old_line.bytes == nullptr || old_line.length != length ||
                                     std::memcmp(old_line.bytes, line, length) != 0;
    // Returning before allocating separates the two null results: *changed false means nothing to
    // do, and *changed true with null means new failed.
    if (!*changed)
        return nullptr;
    // The nothrow form yields null instead of throwing. The old bytes and length are taken now,
    // before the step is ever run.
    return new (std::nothrow) RootLineEdit(root, key, old_line.bytes, old_line.length, line, length);
}

// Shared by restore and delete when find_root_line or find_layer_state finds no line for the name.
void report_unknown_state(const char *name) {
    tell("layer : no layer state named %s", name);
}

// Shared by save_layer_state, when make_state_line fails, and by add_state_step for a failed edit.
constexpr const char kStateOutOfMemory[] = "layer : out of memory: the layer state was not changed";

// Hands a state's line step to the host.
void add_state_step(const char *step, const RootLineKey &key, const char *line, std::size_t length,
                    const char *name) {
    bool changed = false;
    RootLineEdit *edit = edit_of(key, line, length, &changed);
    // Unchanged means edit is null, so returning here leaves nothing to free.
    if (!changed)
        return;
    char left[200];
    // The message is shown if, on undo or redo, the line no longer matches. snprintf cuts a long
    // state name so that it fits the 200 bytes.
    std::snprintf(left, sizeof left, "layer : the layer state %s was edited since; left as it is", name);
    add_root_line_step(step, edit, left, kStateOutOfMemory);
}

}  // namespace

void rename_layer(int layer, const char *typed_name) {
    // A layer outside the accepted range does nothing and records nothing.
    if (!is_layer(layer))
        return;
    CleanName name;
    // A null typed_name is cleaned as an empty name, so it removes the layer's name.
    clean_name_into(typed_name, typed_name != nullptr ? std::strlen(typed_name) : 0, name);
    // The line the name becomes, "//layername3 Wings"; none for an empty name, which removes it.
    std::size_t length = 0;
    char *line = name.length > 0 ? make_name_line(layer, name.text, &length) : nullptr;
    // A null line is a failure only for a non-empty name. For an empty name, null is the request
    // to remove the line.
    if (name.length > 0 && line == nullptr) {
        warn("layer : out of memory: the layer was not renamed");
        return;
    }
    bool changed = false;
    RootLineEdit *edit = edit_of(RootLineKey::name(layer), line, length, &changed);
    // line is freed on every path past edit_of, including the no-change path.
    std::free(line);
    // The same name again changes nothing: no step.
    if (!changed)
        return;
    char left[80];
    std::snprintf(left, sizeof left, "layer : the name of layer %d was edited since; left as it is", layer);
    add_root_line_step("Rename layer", edit, left, "layer : out of memory: the layer was not renamed");
}

void lock_layer(const LayerTable &table, int layer, bool lock) {
    if (!is_layer(layer))
        return;
    char line[LAYER_LOCK_LINE_LENGTH];
    // The lock line has a fixed size, so sizeof line is its length. Unlocking passes null, which
    // removes every line of the key.
    make_lock_line(layer, line);
    bool changed = false;
    RootLineEdit *edit =
        edit_of(RootLineKey::lock(layer), lock ? line : nullptr, lock ? sizeof line : 0, &changed);
    // The state the layer has already: nothing, no step.
    if (!changed)
        return;
    char left[80];
    std::snprintf(left, sizeof left, "layer : the lock of layer %d was edited since; left as it is", layer);
    // table and lock go to add_root_line_step too, which unrendered steps such as rename and the
    // states do not pass.
    add_root_line_step(lock ? "Lock layer" : "Unlock layer", edit, left,
                       "layer : out of memory: the layer's lock was not changed", &table, lock);
}

void save_layer_state(const LayerTable &table, const char *typed_name) {
    CleanName name;
    clean_name_into(typed_name, typed_name != nullptr ? std::strlen(typed_name) : 0, name);
    // An empty cleaned name is refused before the root's text or the table is read.
    if (name.length == 0) {
        tell("layer : a layer state needs a name");
        return;
    }
    bool locked[LAYER_COUNT] = {};
    // Locks come from the root's text, while switches come from the table. The saved state stores
    // one character per layer for each.
    read_locks(ac_object_get_data(ac_get_world()), locked);
    char switches[LAYER_COUNT];
    char locks[LAYER_COUNT];
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        switches[layer] = switch_character(table.layer_switch(layer));
        locks[layer] = locked[layer] ? 'L' : '-';
    }
    std::size_t length = 0;
    char *line = make_state_line(switches, locks, name.text, &length);
    if (line == nullptr) {
        warn(kStateOutOfMemory);
        return;
    }
    // A state saved again as it is: nothing changes, no step.
    add_state_step("Save layer state", RootLineKey::state_named(name.text), line, length, name.text);
    std::free(line);
}

void delete_layer_state(const char *typed_name) {
    CleanName name;
    clean_name_into(typed_name, typed_name != nullptr ? std::strlen(typed_name) : 0, name);
    const RootLineKey key = RootLineKey::state_named(name.text);
    // Existence is checked first, so that an unknown name gets a message instead of the silent
    // no-change return in add_state_step.
    if (find_root_line(ac_object_get_data(ac_get_world()), key).bytes == nullptr) {
        report_unknown_state(name.text);
        return;
    }
    // A null line removes every line of the state's key.
    add_state_step("Delete layer state", key, nullptr, 0, name.text);
}

void restore_layer_state(LayerTable &table, const char *typed_name) {
    CleanName name;
    clean_name_into(typed_name, typed_name != nullptr ? std::strlen(typed_name) : 0, name);
    HostObject *root = ac_get_world();
    const char *text = ac_object_get_data(root);
    const LayerState state = find_layer_state(text, name.text);
    // A null name pointer is how find_layer_state reports no state with this name.
    if (state.name.bytes == nullptr) {
        report_unknown_state(name.text);
        return;
    }
    char switches[LAYER_COUNT];
    char locks[LAYER_COUNT];
    std::memcpy(switches, state.switches, LAYER_COUNT);
    std::memcpy(locks, state.locks, LAYER_COUNT);
    bool locked[LAYER_COUNT] = {};
    // The current locks are read from the same text as the state, so lock and locked compare like
    // with like.
    read_locks(text, locked);

    // One census for the layers to show or hide; their members as lists the step keeps.
    List *members[LAYER_COUNT] = {};
    // One census fills every layer's member list. The lists the record does not use are freed
    // below.
    table.collect_members(members);
    signed char visibility[LAYER_COUNT] = {};
    RootLineEdit *lock_edits[LAYER_COUNT] = {};
    SwitchState after = table.switch_state();
    // A restore sets explicit switches, so any isolation ends and cannot be restored afterwards.
    after.isolation = Isolation();
    bool complete = true;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        // '-' means the state left this layer unset: its switch stays, visibility stays 0 and its
        // list is freed. 'H' hides.
        if (switches[layer] != '-') {
            const bool show = switches[layer] == 'S';
            visibility[layer] = static_cast<signed char>(show ? 1 : -1);
            after.switches[layer] = show ? LayerSwitch::kShown : LayerSwitch::kHidden;
        } else {
            list_free(&members[layer]);
        }
        const bool lock = locks[layer] == 'L';
        // Only layers whose lock differs get an edit. The others stay null in lock_edits.
        if (lock == locked[layer])
            continue;
        char line[LAYER_LOCK_LINE_LENGTH];
        make_lock_line(layer, line);
        bool changed = false;
        lock_edits[layer] =
            edit_of(RootLineKey::lock(layer), lock ? line : nullptr, lock ? sizeof line : 0, &changed);
        // A null edit makes the restore incomplete, so no record is made.
        complete = complete && lock_edits[layer] != nullptr;
    }
    auto *record = complete ? new (std::nothrow)
                                  LayerStateRestoreUndoable(members, visibility, lock_edits, after, table)
                            : nullptr;
    if (record == nullptr || !record->ready()) {
        // Only when no record exists does this code still own the lists and edits. A record that
        // was made but is not ready took them over, and its destructor frees them.
        if (record == nullptr) {
            for (int layer = 0; layer < LAYER_COUNT; ++layer) {
                list_free(&members[layer]);
                delete lock_edits[layer];
            }
        }
        delete record;
        warn("layer : out of memory: the layer state was not restored");
        return;
    }
    // The host performs the record at once and owns it from here on.
    add_undoable("Restore layer state", record);
}
