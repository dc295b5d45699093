// The undo step for moving the selection into a layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"
#include "layers/layer_marker.h"
#include "layers/layer_step.h"

// Moving objects into a layer as one step of the host's undo history. While the move runs, the
// action notes each object it moves once, however often the walk reaches it: the layer it was
// in, the layer it went to, and what writing its marker did to its data text. Undo puts every
// object back, last noted first; redo moves it again, first noted first. Both act on the layer
// table of the moment, skip objects that are no longer in the scene (learnt from one walk of the
// scene, not from a question per object), and change of a data text only the bytes the move
// wrote, in the text as it stands then: a text edited since so that it no longer holds them is
// left as it is, and the status line says how many were. While the use-data switch is on, every
// object they touch ends with the marker of the layer it ends in, or none. A text that a redo
// had to make is taken away by the undo after it, as the move's own undo takes away one the move
// made. Locks (layer_locks.h): undo and redo never take an object out of a layer locked since the
// move was made (they do take back the move's own moves into a layer locked then), and no
// member of a locked layer stays selected after them.
//
// Memory: 16 bytes an object, cut to what it holds once the move is done.
class LayerMoveUndoable : public LayerStep {
public:
    // locked: the layers locked when the move is made (a mask, bit i for layer i).
    explicit LayerMoveUndoable(unsigned locked);
    ~LayerMoveUndoable() override;

    // Notes the move of object from layer_before (-1: none) to layer_after and what writing its
    // marker did (kNone: nothing). Returns false when memory ran out (nothing is noted then).
    bool note(HostObject *object, int layer_before, int layer_after, MarkerChange change);
    std::size_t size() const { return count_; }

private:
    // The first run is the move itself, done already: it only gives back the room kept for more
    // notes. Later runs are the undo and the redo.
    void run(bool forward, bool first) override;

    struct Moved {
        HostObject *object;
        std::int16_t layer_before;
        std::int16_t layer_after;
        MarkerChange::Kind change;
        char previous;  // the byte a kDigit change replaced
        bool in_scene;  // during a replay: the scene holds the object
    };
    static_assert(sizeof(Moved) <= 16, "an object is noted in 16 bytes");

    // What redoing or undoing one object's text change came to.
    enum class TextOutcome { kDone, kLeft, kNoMemory };

    // Puts every noted object where the move left it (forward) or found it (backward).
    void replay(bool forward);
    // Marks the noted objects the scene holds: one walk of the scene (two when they are not met
    // in the order noted). False when memory ran out, so that some were not looked for: those
    // stay unmarked. Never asks the host whether an object exists.
    bool find_in_scene();
    // Undoes (forward false) or redoes the move's change of the object's text, if the text still
    // holds what the other direction left. A redo notes what it did, for the undo after it.
    static TextOutcome replay_text(Moved &moved, bool forward);

    Moved *moved_ = nullptr;  // from malloc
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
    unsigned locked_;  // the layers locked when the move was made
};
