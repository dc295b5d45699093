// Undoable's members, the host's half of the plug-in's undo records, and the calls into the
// records. Compiled for the plug-in's C++ ABI (see record_calls.h): it includes nothing but the
// host header and the seam, and reaches the rest of hostsim through the seam's C functions.
#include "hostsim/record_calls.h"

Undoable::Undoable() : host_data_{nullptr, nullptr} {
    hostsim_undoable_member_called(kHostsimUndoableConstructor);
}

Undoable::~Undoable() {
    hostsim_undoable_member_called(kHostsimUndoableDestructor);
}

void Undoable::redo() {
    hostsim_undoable_base_redo(this);
}

void Undoable::repeat() {
    hostsim_undoable_member_called(kHostsimUndoableRepeat);
}

extern "C" {

void hostsim_record_execute(Undoable *record) {
    record->execute();
}

void hostsim_record_undo(Undoable *record) {
    record->undo();
}

void hostsim_record_redo(Undoable *record) {
    record->redo();
}

void hostsim_record_delete(Undoable *record) {
    delete record;
}

}  // extern "C"
