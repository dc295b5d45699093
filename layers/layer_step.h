// The one shape of the plug-in's steps on the host's undo history.
//
// The host performs a step as it takes it (the first execute, which is the step itself), then
// undoes it (undo) and does it again (every later execute). Every run, in this order:
//  1. marks itself as a step's run (StepRun), so that the selection changes it makes wait for it;
//  2. gives the table the step was made in the switches it kept: those after the step, or, when
//     undoing, those before it;
//  3. does the step's own work, or undoes it;
//  4. when undoing, gives back the selection of the moment the step was made, if it kept it;
//  5. redraws the views and the status line;
//  6. tells the dialog side what changed, except on the first run: the command that made the
//     step brings the dialog up to date itself.
// A step that derives from this class cannot leave a part of that out.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "layers/layer_table.h"

class LayerStep : public Undoable {
public:
    // Frees the selection snapshot, if the step took one.
    ~LayerStep() override;
    void execute() final;
    void undo() final;

    // How many steps exist: made and not yet destroyed by the host. A host destroys every step
    // at once when it clears its undo history, as it does for a new or opened scene.
    static unsigned long alive() { return alive_; }

    LayerStep(const LayerStep &) = delete;
    LayerStep &operator=(const LayerStep &) = delete;

protected:
    // changes: what the step's undo and redo change, for the dialog (LayerChange bits).
    // done_before: the action did the step's work before it handed the step over (a move), so
    // that the first run only finishes the record, and redraws nothing: the command does.
    explicit LayerStep(unsigned changes, bool done_before = false)
        : changes_(changes), done_before_(done_before) {
        ++alive_;
    }

    // The step sets table's switches to after: each run gives them back (see above).
    void keep_switches(const LayerTable &table, const SwitchState &after);
    // The undo gives back the selection of now. False when the host could not take a snapshot.
    bool keep_selection();
    bool kept_selection() const { return snapshot_ != nullptr; }

    // Does the step's own work (forward) or undoes it. first: the host's first execute.
    virtual void run(bool forward, bool first) = 0;

private:
    void run_step(bool forward);

    unsigned changes_;
    bool done_before_;
    SelectionSnapshot *snapshot_ = nullptr;  // a plain malloc block, as the host hands it out
    bool keeps_switches_ = false;
    std::uint32_t generation_ = 0;  // the table's
    SwitchState before_;
    SwitchState after_;
    bool performed_ = false;  // execute ran once: a later one is the host's redo
    static unsigned long alive_;
};
