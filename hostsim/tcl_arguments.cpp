// The argument readers and result builders the host:: commands share.
#include <tcl.h>

#include <string>
#include <vector>

#include "hostsim/session.h"
#include "hostsim/tcl_commands.h"
#include "hostsim/tcl_versions.h"

namespace hostsim {

// Sets message as the interpreter's result and returns TCL_ERROR, so a command can simply `return
// fail(...)`.
int fail(Tcl_Interp *interp, const std::string &message) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), static_cast<int>(message.size())));
    return TCL_ERROR;
}

Tcl_Obj *new_text(const std::string &text) {
    return Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size()));
}

Tcl_Obj *new_id(ObjectId id) {
    return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(id));
}

Tcl_Obj *id_list(const std::vector<ObjectId> &ids) {
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (ObjectId id : ids)
        Tcl_ListObjAppendElement(nullptr, list, new_id(id));
    return list;
}

Tcl_Obj *text_list(const std::vector<std::string> &texts) {
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (const std::string &text : texts)
        Tcl_ListObjAppendElement(nullptr, list, new_text(text));
    return list;
}

std::string text_of(Tcl_Obj *object) {
    TclLength length = 0;
    // Copies exactly the byte count Tcl reports, rather than reading up to a terminator.
    const char *bytes = Tcl_GetStringFromObj(object, &length);
    return std::string(bytes, static_cast<std::size_t>(length));
}

bool get_integer(Tcl_Interp *interp, Tcl_Obj *object, const char *what, long long &value) {
    Tcl_WideInt wide = 0;
    // No interpreter here, so Tcl leaves no message of its own; ours replaces it, e.g. expected an
    // object id but got "abc".
    if (Tcl_GetWideIntFromObj(nullptr, object, &wide) != TCL_OK) {
        fail(interp, std::string("expected ") + what + " but got \"" + text_of(object) + "\"");
        return false;
    }
    value = static_cast<long long>(wide);
    return true;
}

bool get_id(Tcl_Interp *interp, Tcl_Obj *object, ObjectId &id) {
    long long value = 0;
    if (!get_integer(interp, object, "an object id", value))
        return false;
    // Zero and negative values become id 0 without a lookup; -5 gives 0. Only positive values pass
    // through unchanged.
    id = value > 0 ? static_cast<ObjectId>(value) : 0;
    return true;
}

SceneObject *get_object(Tcl_Interp *interp, Tcl_Obj *object) {
    long long value = 0;
    if (!get_integer(interp, object, "an object id", value))
        return nullptr;
    // Non-positive values skip the lookup; the message keeps the raw value, e.g. "no object with
    // id -3 in the scene".
    SceneObject *found = value > 0 ? current_scene().find_in_scene(static_cast<ObjectId>(value)) : nullptr;
    if (!found)
        fail(interp, no_such_object(value));
    return found;
}

// So `host::select $ids` works too.
bool get_objects(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], std::vector<ObjectId> &ids) {
    // Each word after the command name is read as a list, so `host::select 1 2` and `host::select
    // {1 2}` give the same ids. Ids are appended without clearing, and the first bad word stops
    // the read, leaving the ids read so far.
    for (int index = 1; index < objc; ++index) {
        TclLength count = 0;
        Tcl_Obj **words = nullptr;
        if (Tcl_ListObjGetElements(nullptr, objv[index], &count, &words) != TCL_OK) {
            fail(interp, "expected object ids but got \"" + text_of(objv[index]) + "\"");
            return false;
        }
        for (TclLength word = 0; word < count; ++word) {
            SceneObject *object = get_object(interp, words[word]);
            if (!object)
                return false;
            ids.push_back(object->id);
        }
    }
    return true;
}

bool get_boolean(Tcl_Interp *interp, Tcl_Obj *object, bool &value) {
    int flag = 0;
    // Unlike get_integer, the interpreter is passed, so Tcl's own boolean error message becomes
    // the result.
    if (Tcl_GetBooleanFromObj(interp, object, &flag) != TCL_OK)
        return false;
    value = flag != 0;
    return true;
}

int list_or_clear(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], std::vector<std::string> &record) {
    // One word lists the record; a second word must be -clear, which empties it; anything else is
    // an error that leaves the record unchanged.
    if (objc == 1) {
        Tcl_SetObjResult(interp, text_list(record));
        return TCL_OK;
    }
    if (text_of(objv[1]) != "-clear")
        return fail(interp, "bad option \"" + text_of(objv[1]) + "\": must be -clear");
    record.clear();
    return TCL_OK;
}

}  // namespace hostsim
