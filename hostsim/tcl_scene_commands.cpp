// The host:: commands on the scene: new, load and save, the tree, names, types, visibility,
// data texts, generate.
#include <tcl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/scene_file.h"
#include "hostsim/session.h"
#include "hostsim/tcl_commands.h"

namespace hostsim {

namespace {

// Type 0 marks the world; no other object may take it, and the world keeps it.
bool check_type_change(Tcl_Interp *interp, const SceneObject *object, long long type) {
    // The range is checked first, so cmd_type's later cast to int keeps the value. Setting the
    // world to 0 passes as a no-op. Giving 0 to any other object, or another code to the world,
    // fails with the error set.
    if (type < INT32_MIN || type > INT32_MAX) {
        fail(interp, "type code " + std::to_string(type) + " is out of range");
        return false;
    }
    const bool is_world = object == current_scene().world();
    if (is_world && type != kTypeWorld) {
        fail(interp, "the world's type cannot be changed");
        return false;
    }
    if (!is_world && type == kTypeWorld) {
        fail(interp, "type 0 belongs to the world alone");
        return false;
    }
    return true;
}

// Any error from new_scene becomes the command's error message.
int cmd_new(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    std::string error;
    return new_scene(error) ? TCL_OK : fail(interp, error);
}

int cmd_load(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    std::string error;
    return load_scene(text_of(objv[1]), error) ? TCL_OK : fail(interp, error);
}

// Returns session().load_warnings as a list of texts; nothing is cleared.
int cmd_warnings(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, text_list(session().load_warnings));
    return TCL_OK;
}

int cmd_save(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    std::string error;
    return save_scene(text_of(objv[1]), error) ? TCL_OK : fail(interp, error);
}

int cmd_world(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, new_id(current_scene().world()->id));
    return TCL_OK;
}

// With no ID the walk starts at the world. An ID get_object rejects is an error. cmd_find tests
// the world on its own before walking below it, so the walk is taken to leave out its root.
int cmd_objects(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *root = objc > 1 ? get_object(interp, objv[1]) : current_scene().world();
    if (!root)
        return TCL_ERROR;
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    current_scene().for_each_below(
        root, [list](SceneObject *object) { Tcl_ListObjAppendElement(nullptr, list, new_id(object->id)); });
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

// Only direct children, in sibling order, through first_child and next_sibling; a leaf gives an
// empty list.
int cmd_children(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    std::vector<ObjectId> ids;
    for (SceneObject *child = object->first_child; child; child = child->next_sibling)
        ids.push_back(child->id);
    Tcl_SetObjResult(interp, id_list(ids));
    return TCL_OK;
}

// An object without a parent, such as the world, gives an empty result rather than an error.
int cmd_parent(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    if (object->parent)
        Tcl_SetObjResult(interp, new_id(object->parent->id));
    return TCL_OK;
}

// Setting a name marks the object named even when the text is empty. After that, host::find ""
// matches it, while an object never named matches no search.
int cmd_name(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    if (objc > 2) {
        object->name = text_of(objv[2]);
        object->has_name = true;
    }
    Tcl_SetObjResult(interp, new_text(object->name));
    return TCL_OK;
}

// The code is parsed and checked before set_type runs, so a rejected code leaves the type
// unchanged. The result is the type after any change.
int cmd_type(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    if (objc > 2) {
        long long type = 0;
        if (!get_integer(interp, objv[2], "a type code", type) || !check_type_change(interp, object, type))
            return TCL_ERROR;
        object->set_type(static_cast<int>(type));
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(object->type()));
    return TCL_OK;
}

// The world is tested first, then every object below it in walk order. Names need not be unique,
// so every match is returned; no match gives an empty list.
int cmd_find(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    const std::string name = text_of(objv[1]);
    Scene &scene = current_scene();
    std::vector<ObjectId> ids;
    if (scene.world()->has_name && scene.world()->name == name)
        ids.push_back(scene.world()->id);
    scene.for_each_below(scene.world(), [&](SceneObject *object) {
        if (object->has_name && object->name == name)
            ids.push_back(object->id);
    });
    Tcl_SetObjResult(interp, id_list(ids));
    return TCL_OK;
}

// The type defaults to kTypePoly. Type 0 is refused before the range test, and the name in objv[2]
// may be any text. The result is the new object's id.
int cmd_add(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *parent = get_object(interp, objv[1]);
    if (!parent)
        return TCL_ERROR;
    long long type = kTypePoly;
    if (objc > 3 && !get_integer(interp, objv[3], "a type code", type))
        return TCL_ERROR;
    if (type == kTypeWorld)
        return fail(interp, "type 0 belongs to the world alone");
    if (type < INT32_MIN || type > INT32_MAX)
        return fail(interp, "type code " + std::to_string(type) + " is out of range");
    SceneObject *object = current_scene().add_object(parent, text_of(objv[2]), static_cast<int>(type));
    Tcl_SetObjResult(interp, new_id(object->id));
    return TCL_OK;
}

// get_objects flattens every word, each an id or a list of ids. Any id that names no object fails
// there, before delete_objects is called.
int cmd_delete(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    std::vector<ObjectId> ids;
    if (!get_objects(interp, objc, objv, ids))
        return TCL_ERROR;
    std::string error;
    return delete_objects(ids, error) ? TCL_OK : fail(interp, error);
}

// get_id maps a non-positive integer to 0, which names no object. So host::exists -5 returns 0,
// while a non-integer word is an error.
int cmd_exists(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    ObjectId id = 0;
    if (!get_id(interp, objv[1], id))
        return TCL_ERROR;
    Tcl_SetObjResult(interp, Tcl_NewIntObj(current_scene().find_in_scene(id) ? 1 : 0));
    return TCL_OK;
}

int cmd_visible(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    // Starting from the current value makes the get form write back what it read. A rejected
    // boolean returns before anything is written.
    bool visible = object->state->visible;
    if (objc > 2 && !get_boolean(interp, objv[2], visible))
        return TCL_ERROR;
    object->state->visible = visible;
    Tcl_SetObjResult(interp, Tcl_NewIntObj(visible ? 1 : 0));
    return TCL_OK;
}

int cmd_data(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    // "-none" removes the data; any other text is stored, the empty string included. The text
    // "-none" itself therefore cannot be stored. host::hasdata reports whether data is present.
    if (objc > 2) {
        const std::string text = text_of(objv[2]);
        if (text == "-none")
            object->remove_data();
        else
            object->set_data(text);
    }
    Tcl_SetObjResult(interp, new_text(object->data_text()));
    return TCL_OK;
}

int cmd_hasdata(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    Tcl_SetObjResult(interp, Tcl_NewIntObj(object->has_data() ? 1 : 0));
    return TCL_OK;
}

// Both numbers are parsed before either is range-checked; the fanout defaults to 10. The bounds
// make the casts keep their values. "host::generate 25" passes 25 and 10 to generate and returns
// 25: the count asked for, not one taken from the scene.
int cmd_generate(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    long long count = 0;
    long long fanout = 10;
    if (!get_integer(interp, objv[1], "a count", count))
        return TCL_ERROR;
    if (objc > 2 && !get_integer(interp, objv[2], "a fanout", fanout))
        return TCL_ERROR;
    if (count < 0)
        return fail(interp, "the count must be 0 or more, not " + std::to_string(count));
    if (fanout < 1 || fanout > INT32_MAX)
        return fail(interp, "the fanout must be 1 or more, not " + std::to_string(fanout));
    current_scene().generate(static_cast<std::size_t>(count), static_cast<int>(fanout));
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(count)));
    return TCL_OK;
}

// The kGetOrSet rows are exactly those whose last argument is an optional value to set.
const HostCommand kSceneCommands[] = {
    {"new", 0, 0, "", cmd_new, CommandEffect::kChanges},
    {"load", 1, 1, "FILE", cmd_load, CommandEffect::kChanges},
    {"warnings", 0, 0, "", cmd_warnings, CommandEffect::kQuery},
    {"save", 1, 1, "FILE", cmd_save, CommandEffect::kChanges},
    {"world", 0, 0, "", cmd_world, CommandEffect::kQuery},
    {"objects", 0, 1, "?ID?", cmd_objects, CommandEffect::kQuery},
    {"children", 1, 1, "ID", cmd_children, CommandEffect::kQuery},
    {"parent", 1, 1, "ID", cmd_parent, CommandEffect::kQuery},
    {"name", 1, 2, "ID ?NAME?", cmd_name, CommandEffect::kGetOrSet},
    {"type", 1, 2, "ID ?CODE?", cmd_type, CommandEffect::kGetOrSet},
    {"find", 1, 1, "NAME", cmd_find, CommandEffect::kQuery},
    {"add", 2, 3, "PARENT NAME ?TYPE?", cmd_add, CommandEffect::kChanges},
    {"delete", 1, -1, "ID ?ID ...?", cmd_delete,
     CommandEffect::kChanges},  // each word an id or a list of ids
    {"exists", 1, 1, "ID", cmd_exists, CommandEffect::kQuery},
    {"visible", 1, 2, "ID ?0|1?", cmd_visible, CommandEffect::kGetOrSet},
    {"data", 1, 2, "ID ?TEXT|-none?", cmd_data, CommandEffect::kGetOrSet},
    {"hasdata", 1, 1, "ID", cmd_hasdata, CommandEffect::kQuery},
    {"generate", 1, 2, "N ?FANOUT?", cmd_generate, CommandEffect::kChanges},
};

}  // namespace

// The count comes from the array's size, so a new row needs no other change.
HostCommandGroup scene_commands() {
    return {kSceneCommands, sizeof kSceneCommands / sizeof kSceneCommands[0]};
}

}  // namespace hostsim
