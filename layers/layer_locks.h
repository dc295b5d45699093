// What a lock means, in one place: a locked layer's members are kept out of the selection, and
// nothing moves them out of their layer by accident. Every step that can select or move objects
// (a move, its undo and redo, select, restoring a layer state, isolating the selection's layers)
// and the filter on selection changes keep the rule through here.
#pragma once

#include "layers/layer_node.h"
#include "layers/layer_table.h"

// The locked layers, as the root object's data text says at one moment.
struct LockedLayers {
    bool layer[LAYER_COUNT] = {};
    bool any = false;

    // As the root's text says now (read once).
    static LockedLayers now();
    // A mask of layers (bit i: layer i).
    unsigned mask() const;
    // True when an object that is a member of member_layer (-1: none) must stay there rather than
    // go to target: its layer is locked. An object already in the target stays where it is anyway.
    bool keeps(int member_layer, int target) const {
        return member_layer >= 0 && member_layer != target && layer[member_layer];
    }
};

// Takes every selected member of a locked layer out of the selection; returns how many. Asks the
// host nothing when no layer is locked.
int unselect_locked_members(const LayerTable &table, const LockedLayers &locked);
// The same for the locks of now.
int keep_locked_out_of_selection(const LayerTable &table);

// The message that tells how many objects a lock kept where they were; nothing for none.
void report_kept_by_locks(int kept);
