// The view's commands: arguments in, the projected frame out as Tcl lists.
#include "hostsim/gui_view.h"

#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "hostsim/session.h"
#include "hostsim/view_geometry.h"
#include "hostsim/view_projection.h"

namespace hostsim {

namespace {

// A function-local static, so all three commands share one cache and it lasts until the program
// exits; view_forget empties it.
view::ShapeCache &shape_cache() {
    static view::ShapeCache cache;
    return cache;
}

int usage_error(Tcl_Interp *interp, Tcl_Obj *command, const char *arguments) {
    Tcl_WrongNumArgs(interp, 1, &command, arguments);
    return TCL_ERROR;
}

// The colour texts of one frame, each made once and shared by the items that use it.
class ColourNames {
public:
    // Writes the low 24 bits as "#rrggbb", always seven characters: 0x12FF8040 gives "#ff8040". A
    // colour met again returns the same object, so many items of one colour share one text.
    Tcl_Obj *name_of(std::uint32_t rgb) {
        auto found = names_.find(rgb);
        if (found != names_.end())
            return found->second;
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFFU));
        Tcl_Obj *name = Tcl_NewStringObj(text, 7);
        names_.emplace(rgb, name);
        return name;
    }

private:
    std::unordered_map<std::uint32_t, Tcl_Obj *> names_;  // borrowed: the result's lists own them
};

// Scales each channel to 7/10, rounding down; this is the edge colour of an item. For 0xFF8040 the
// channels 255, 128 and 64 become 178, 89 and 44, giving 0xB2592C.
std::uint32_t darker(std::uint32_t rgb) {
    auto channel = [rgb](int shift) { return ((rgb >> shift & 0xFFU) * 7 / 10) << shift; };
    return channel(16) | channel(8) | channel(0);
}

// NaN becomes 0 and anything else is held within plus or minus 1e8, so lround always has a value
// that fits a wide integer.
Tcl_Obj *pixel(float value) {
    // Far off screen a point near the camera's plane projects very far; the canvas clips.
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), -1e8, 1e8);
    return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(std::lround(clamped)));
}

int view_frame(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    // The command name plus nine arguments.
    if (objc != 10)
        return usage_error(interp, objv[0], "width height tx ty tz yaw pitch distance max");
    int width = 0;
    int height = 0;
    double numbers[6];
    Tcl_WideInt max_surfaces = 0;
    if (Tcl_GetIntFromObj(interp, objv[1], &width) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[2], &height) != TCL_OK)
        return TCL_ERROR;
    for (int i = 0; i < 6; ++i) {
        if (Tcl_GetDoubleFromObj(interp, objv[3 + i], &numbers[i]) != TCL_OK)
            return TCL_ERROR;
    }
    if (Tcl_GetWideIntFromObj(interp, objv[9], &max_surfaces) != TCL_OK)
        return TCL_ERROR;
    view::Camera camera;
    for (int i = 0; i < 3; ++i)
        camera.target[i] = numbers[i];
    camera.yaw = numbers[3];
    // Kept just inside plus or minus half pi radians, and the size at least one pixel each way.
    camera.pitch = std::clamp(numbers[4], -1.55, 1.55);
    camera.distance = numbers[5];
    camera.width = std::max(width, 1);
    camera.height = std::max(height, 1);
    // Written as a negated comparison so that NaN is rejected too.
    if (!(camera.distance > 0) || !std::isfinite(camera.distance)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("the camera's distance must be a positive number", -1));
        return TCL_ERROR;
    }
    // A negative MAX is taken as zero surfaces.
    const view::Frame frame =
        view::project_scene(current_scene(), shape_cache(), camera,
                            static_cast<std::size_t>(std::max<Tcl_WideInt>(max_surfaces, 0)));

    // The value of item.kind indexes this table: 0 is polygon, 1 line, 2 light.
    static const char *const kKinds[] = {"polygon", "line", "light"};
    Tcl_Obj *kinds[3];
    for (int i = 0; i < 3; ++i)
        kinds[i] = Tcl_NewStringObj(kKinds[i], -1);
    ColourNames colours;
    Tcl_Obj *items = Tcl_NewListObj(0, nullptr);
    for (const view::Item &item : frame.items) {
        Tcl_Obj *coords = Tcl_NewListObj(0, nullptr);
        // Each item owns 2 * point_count floats from first_point on, x then y for each point.
        for (std::uint32_t i = 0; i < 2 * item.point_count; ++i)
            Tcl_ListObjAppendElement(nullptr, coords, pixel(frame.points[item.first_point + i]));
        Tcl_Obj *fields[6] = {
            kinds[static_cast<int>(item.kind)], Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(item.object)),
            colours.name_of(item.rgb),          colours.name_of(darker(item.rgb)),
            Tcl_NewBooleanObj(item.selected),   coords};
        for (Tcl_Obj *field : fields)
            Tcl_ListObjAppendElement(nullptr, items, field);
    }
    Tcl_Obj *result[4] = {Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(frame.surfaces_in_view)),
                          Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(frame.surfaces_drawn)),
                          Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(frame.lights_drawn)), items};
    Tcl_SetObjResult(interp, Tcl_NewListObj(4, result));
    // Kinds that no item used were never taken into a list.
    for (Tcl_Obj *kind : kinds) {
        // A new object starts with no references; taking one and dropping it frees a kind that no
        // list took, and only returns the count to the list's for one that was used.
        Tcl_IncrRefCount(kind);
        Tcl_DecrRefCount(kind);
    }
    return TCL_OK;
}

int view_bounds(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc != 1)
        return usage_error(interp, objv[0], "");
    std::optional<view::Bounds> bounds = view::scene_bounds(current_scene(), shape_cache());
    // With no bounds the command succeeds with its empty result, which the script reads as nothing
    // to frame.
    if (!bounds)
        return TCL_OK;
    Tcl_Obj *numbers[4] = {Tcl_NewDoubleObj(bounds->centre[0]), Tcl_NewDoubleObj(bounds->centre[1]),
                           Tcl_NewDoubleObj(bounds->centre[2]), Tcl_NewDoubleObj(bounds->radius)};
    Tcl_SetObjResult(interp, Tcl_NewListObj(4, numbers));
    return TCL_OK;
}

int view_forget(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc != 1)
        return usage_error(interp, objv[0], "");
    // Clears the shapes read so far, so the next frame or bounds reads them again from the current
    // scene.
    shape_cache().forget();
    return TCL_OK;
}

}  // namespace

void register_view_commands(Tcl_Interp *interp) {
    // Makes sure ::hostgui exists before the commands are created under it.
    Tcl_Eval(interp, "namespace eval ::hostgui {}");
    Tcl_CreateObjCommand(interp, "::hostgui::view_frame", view_frame, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::hostgui::view_bounds", view_bounds, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::hostgui::view_forget", view_forget, nullptr, nullptr);
}

}  // namespace hostsim
