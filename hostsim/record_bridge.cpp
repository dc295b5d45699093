// The host's side of the seam to the plug-in's undo records (record_calls.h): the calls of
// Undoable's members counted for host::calls, and the base redo, which runs the plug-in's
// execute again as plug-in code.
#include "hostsim/call_counts.h"
#include "hostsim/plugin_call.h"
#include "hostsim/record_calls.h"

namespace {

hostsim::HostFunction function_of(HostsimUndoableMember member) {
    switch (member) {
    case kHostsimUndoableConstructor:
        return hostsim::HostFunction::Undoable_constructor;
    case kHostsimUndoableDestructor:
        return hostsim::HostFunction::Undoable_destructor;
    case kHostsimUndoableRedo:
        return hostsim::HostFunction::Undoable_redo;
    case kHostsimUndoableRepeat:
        break;
    }
    return hostsim::HostFunction::Undoable_repeat;
}

}  // namespace

extern "C" {

void hostsim_undoable_member_called(HostsimUndoableMember member) {
    const hostsim::HostFunctionScope host_function(function_of(member));
}

void hostsim_undoable_base_redo(Undoable *record) {
    const hostsim::HostFunctionScope host_function(hostsim::HostFunction::Undoable_redo);
    // execute is the plug-in's code again.
    hostsim::PluginCallScope plugin_code;
    hostsim_record_execute(record);
}

}  // extern "C"
