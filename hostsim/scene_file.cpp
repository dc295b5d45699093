// Moving a scene between the model and the .ac format's flat object list.
#include "hostsim/scene_file.h"

#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hostsim/ac_format.h"
#include "hostsim/session.h"

namespace hostsim {

namespace {

// The fields both sides have, from a file's object onto a scene object.
void take_fields(AcObject &from, SceneObject &to) {
    to.has_name = from.name.has_value();
    to.name = from.name ? std::move(*from.name) : std::string();
    if (from.data)
        to.set_data(*from.data);
    else
        to.remove_data();
    to.state->visible = !from.hidden;
    to.file_lines = std::move(from.file_lines);
}

AcObject file_object(const SceneObject &object, std::size_t parent) {
    AcObject result;
    result.type = object.type();
    if (object.has_name)
        result.name = object.name;
    if (object.has_data())
        result.data = object.data_text();
    result.hidden = !object.state->visible;
    result.file_lines = object.file_lines;
    result.parent = parent;
    return result;
}

}  // namespace

bool load_scene(const std::string &path, std::string &error) {
    if (undo_history().busy()) {
        error = "the undo history is busy: an undo or redo step is running";
        return false;
    }
    AcReadResult read = ac_read_file(path);
    if (!read.ok()) {
        error = read.error;
        return false;
    }

    // Records first: a step of the old scene may still refer to its objects.
    undo_history().clear();
    Scene &scene = current_scene();
    const int select_mode = scene.select_mode();
    scene.reset();
    scene.set_select_mode(select_mode);
    scene.preamble = std::move(read.file.preamble);
    scene.trailer = std::move(read.file.trailer);

    // The reader lists the world first and every parent before its children.
    std::vector<AcObject> &objects = read.file.objects;
    std::vector<SceneObject *> made;
    made.reserve(objects.size());
    SceneObject *world = scene.world();
    take_fields(objects.front(), *world);
    made.push_back(world);
    for (std::size_t i = 1; i < objects.size(); ++i) {
        SceneObject *object = scene.add_object(made[objects[i].parent], std::string(), objects[i].type);
        take_fields(objects[i], *object);
        made.push_back(object);
    }
    session().scene_file = path;
    session().load_warnings = std::move(read.warnings);
    for (const std::string &warning : session().load_warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    std::fflush(stderr);
    notifications().report_change();
    return true;
}

bool save_scene(const std::string &path, std::string &error) {
    const Scene &scene = current_scene();
    AcFile file;
    file.preamble = scene.preamble;
    file.trailer = scene.trailer;
    file.objects.reserve(scene.object_count());
    file.objects.push_back(file_object(*scene.world(), kAcNoParent));

    // Parents come before their children in the walk, so each parent's index is known in time.
    std::unordered_map<const SceneObject *, std::size_t> index_of;
    index_of.reserve(scene.object_count());
    index_of.emplace(scene.world(), 0);
    scene.for_each_below(scene.world(), [&](SceneObject *object) {
        index_of.emplace(object, file.objects.size());
        file.objects.push_back(file_object(*object, index_of.at(object->parent)));
    });

    error = ac_write_file(file, path);
    if (!error.empty())
        return false;
    session().scene_file = path;
    return true;
}

}  // namespace hostsim
