// The window's view of the scene: every surface of the shown objects, placed down the hierarchy
// (each object's rot and loc applied, then its parent's, up to the world), seen by a camera that
// orbits a point, flat-shaded in its material's colour and projected onto the view's pixels, in
// the order a painter draws them (farthest first). Lights are small marks. Knows nothing of Tcl.
//
// Shown: an object is drawn when it and every object above it are visible; it is highlighted when
// it or an object above it is selected (a selected group shows its whole contents selected).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "hostsim/scene.h"
#include "hostsim/view_geometry.h"

namespace hostsim::view {

// The view's field of view across its smaller side, in radians.
constexpr double kFieldOfView = 0.7853981633974483;  // 45 degrees

// Where the camera is: on a sphere of `distance` around `target`, `yaw` radians around the
// vertical axis (y up, as in .ac files) and `pitch` radians above the horizon, looking at target.
struct Camera {
    double target[3] = {0, 0, 0};
    double yaw = 0;
    double pitch = 0;
    double distance = 10;
    int width = 1;  // the view's size in pixels
    int height = 1;
};

enum class ItemKind : std::uint8_t { kPolygon, kLine, kLight };

// One thing to draw. Its points are (x, y) pixel pairs in Frame::points from first_point on.
struct Item {
    ObjectId object = 0;
    ItemKind kind = ItemKind::kPolygon;
    bool selected = false;
    std::uint32_t rgb = 0;  // 0xRRGGBB, shaded
    float depth = 0;        // mean distance in front of the camera; larger is farther
    float area = 0;         // on screen, in square pixels (lines: length times one pixel)
    std::uint32_t first_point = 0;
    std::uint32_t point_count = 0;
};

struct Frame {
    std::vector<Item> items;    // farthest first
    std::vector<float> points;  // x y pairs, owned here
    // Surfaces (polygons and lines) in front of the camera and on screen, before the bound, and
    // how many of them items holds.
    std::size_t surfaces_in_view = 0;
    std::size_t surfaces_drawn = 0;
    std::size_t lights_drawn = 0;
};

// The frame of the scene for camera. At most max_surfaces surfaces go into it: past that, the
// largest on screen (their projected area), so that the shape of the scene still shows. Lights
// are always drawn. Shapes are read through cache.
Frame project_scene(const Scene &scene, ShapeCache &cache, const Camera &camera, std::size_t max_surfaces);

// The sphere around everything drawn (the vertices of the shown objects and the shown lights'
// places), in world coordinates: {x, y, z, radius}; nothing when nothing is drawn.
struct Bounds {
    double centre[3] = {0, 0, 0};
    double radius = 0;
};
std::optional<Bounds> scene_bounds(const Scene &scene, ShapeCache &cache);

}  // namespace hostsim::view
