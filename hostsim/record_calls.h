// The seam between the host's own code and the plug-in's undo records, in C.
//
// Undoable is a C++ class the plug-in derives from: its constructor, destructor, redo and repeat
// belong to the host, and the host calls the records' virtual functions. Both sides must agree
// on the C++ ABI (names, vtable layout). hostsim/undoable.cpp holds everything that depends on
// it: Undoable's members and the calls into the records. It is compiled for the plug-in's ABI:
// with the rest of hostsim on Linux, for the Microsoft ABI in the Windows stand-in host, whose
// own code is built by MinGW-w64's GCC (Itanium ABI). The two halves talk only through these C
// functions.
#pragma once

#include "host/host.h"

extern "C" {

// The members of Undoable the host implements, as hostsim counts their calls.
enum HostsimUndoableMember {
    kHostsimUndoableConstructor,
    kHostsimUndoableDestructor,
    kHostsimUndoableRedo,
    kHostsimUndoableRepeat
};

// Implemented by hostsim/undoable.cpp (the plug-in's ABI). Each makes the one virtual call;
// delete_record deletes the record through its virtual destructor (the record is gone after).
void hostsim_record_execute(Undoable *record);
void hostsim_record_undo(Undoable *record);
void hostsim_record_redo(Undoable *record);
void hostsim_record_delete(Undoable *record);

// Implemented by hostsim/record_bridge.cpp (the host's own code), called from Undoable's members.
// member_called counts a call of a member that does nothing more; base_redo is Undoable::redo,
// which performs the record's execute again.
void hostsim_undoable_member_called(enum HostsimUndoableMember member);
void hostsim_undoable_base_redo(Undoable *record);

}  // extern "C"
