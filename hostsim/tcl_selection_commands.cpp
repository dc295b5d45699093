// The host:: commands on the selection, the select mode and the undo history.
#include <tcl.h>

#include <string>
#include <vector>

#include "hostsim/session.h"
#include "hostsim/tcl_commands.h"

namespace hostsim {

namespace {

// Each word is an id or a list of ids, and each must name an object. With no words the empty list
// still goes to select_objects, whose error, if any, becomes the result.
int cmd_select(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    std::vector<ObjectId> ids;
    if (!get_objects(interp, objc, objv, ids))
        return TCL_ERROR;
    std::string error;
    return select_objects(ids, error) ? TCL_OK : fail(interp, error);
}

int cmd_selection(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, id_list(current_scene().selection().ids()));
    return TCL_OK;
}

// Modes run from 0 to kSelectModeCount - 1. A value outside that range fails before
// set_select_mode runs, and the result is the mode after any change.
int cmd_selectmode(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc > 1) {
        long long mode = 0;
        if (!get_integer(interp, objv[1], "a select mode", mode))
            return TCL_ERROR;
        if (mode < 0 || mode >= kSelectModeCount)
            return fail(interp, "bad select mode " + std::to_string(mode) +
                                    ": must be 0 object, 1 group, 2 vertex or 3 surface");
        current_scene().set_select_mode(static_cast<int>(mode));
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(current_scene().select_mode()));
    return TCL_OK;
}

// undo and redo report their own failure text, such as when there is nothing to undo, and fail
// passes it on as the error.
int cmd_undo(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    std::string error;
    return undo(error) ? TCL_OK : fail(interp, error);
}

int cmd_redo(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    std::string error;
    return redo(error) ? TCL_OK : fail(interp, error);
}

// Names come next step first, as UndoHistory::undo_names reverses its oldest-first deque.
int cmd_undolist(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, text_list(undo_history().undo_names()));
    return TCL_OK;
}

int cmd_redolist(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, text_list(undo_history().redo_names()));
    return TCL_OK;
}

// The integer is parsed here, while set_undo_depth judges whether the depth is allowed. The result
// is undo_history().depth() read after any change.
int cmd_undodepth(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc > 1) {
        long long depth = 0;
        std::string error;
        if (!get_integer(interp, objv[1], "a depth", depth))
            return TCL_ERROR;
        if (!set_undo_depth(depth, error))
            return fail(interp, error);
    }
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(undo_history().depth())));
    return TCL_OK;
}

// Argument counts exclude the command word; -1 lets select take any number of ids.
const HostCommand kSelectionCommands[] = {
    {"select", 0, -1, "?ID ...?", cmd_select, CommandEffect::kChanges},
    {"selection", 0, 0, "", cmd_selection, CommandEffect::kQuery},
    {"selectmode", 0, 1, "?MODE?", cmd_selectmode, CommandEffect::kGetOrSet},
    {"undo", 0, 0, "", cmd_undo, CommandEffect::kChanges},
    {"redo", 0, 0, "", cmd_redo, CommandEffect::kChanges},
    {"undolist", 0, 0, "", cmd_undolist, CommandEffect::kQuery},
    {"redolist", 0, 0, "", cmd_redolist, CommandEffect::kQuery},
    {"undodepth", 0, 1, "?N?", cmd_undodepth, CommandEffect::kGetOrSet},
};

}  // namespace

// Same pattern as the other groups: the row count comes from the array.
HostCommandGroup selection_commands() {
    return {kSelectionCommands, sizeof kSelectionCommands / sizeof kSelectionCommands[0]};
}

}  // namespace hostsim
