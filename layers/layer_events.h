// Telling the plug-in's dialog side that the host changed the layers through an undo record.
//
// The layer model knows nothing of the dialog. When the host undoes or redoes one of the plug-in's
// steps, outside any command, the record reports what it changed here; the plug-in's command side
// listens and brings the dialog up to date (counts, switches, names).
#pragma once

enum LayerChange : unsigned {
    kMembershipChanged = 1U,  // members moved between layers: the counts
    kSwitchesChanged = 2U,    // layers shown or hidden: the switches
    kRootTextChanged = 4U,    // the root's data text: names, locks, layer states
};

// The listener; null for none (the default). Nothing is owned.
void set_layer_change_listener(void (*listener)(unsigned changes));

// Calls the listener with a mask of LayerChange, if there is one.
void report_layer_change(unsigned changes);

// Marks the run of an undo record's execute or undo (runs nest). While one runs, a host may
// report the selection changes it makes at once; what a listener would do about them waits until
// the record reports its change, when the record has done all it does.
class StepRun {
public:
    StepRun();
    ~StepRun();
    StepRun(const StepRun &) = delete;
    StepRun &operator=(const StepRun &) = delete;
};

// True while an undo record's execute or undo runs.
bool step_running();
