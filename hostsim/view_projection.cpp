// Projecting the scene for the view. One walk over the tree with an explicit stack (a scene may be
// a hundred thousand levels deep), each object's placement composed with its parent's on the way
// down, each surface transformed, shaded, clipped against the camera's near plane and projected.
#include "hostsim/view_projection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace hostsim::view {

namespace {

// An object's placement: a point p of the object is at r * p + t.
struct Placement {
    // r is a row-major 3x3 rotation and t a translation, with the same layout as Shape::rot and
    // Shape::loc.
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double t[3] = {0, 0, 0};
};

// parent then child: the child's own placement applied first.
Placement compose(const Placement &parent, const double rot[9], const double loc[3]) {
    // Gives parent.r * rot as the rotation and parent.r * loc + parent.t as the translation. A
    // point p of the child therefore lands at parent(rot * p + loc).
    Placement result;
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            double sum = 0;
            for (std::size_t k = 0; k < 3; ++k)
                sum += parent.r[row * 3 + k] * rot[k * 3 + column];
            result.r[row * 3 + column] = sum;
        }
        double moved = parent.t[row];
        for (std::size_t k = 0; k < 3; ++k)
            moved += parent.r[row * 3 + k] * loc[k];
        result.t[row] = moved;
    }
    return result;
}

void apply(const Placement &placement, const float *point, double *out) {
    for (std::size_t row = 0; row < 3; ++row)
        out[row] = placement.r[row * 3] * point[0] + placement.r[row * 3 + 1] * point[1] +
                   placement.r[row * 3 + 2] * point[2] + placement.t[row];
}

// Walks the shown objects (visible, below visible parents), each with its placement in the
// world and whether it shows selected; visit(object, shape or null, placement, selected).
template <typename Visit> void walk_shown(const Scene &scene, ShapeCache &cache, Visit visit) {
    // Each entry carries its parent's world placement and inherited selection, so nothing has to
    // be recomputed when the entry is popped.
    struct Pending {
        const SceneObject *object;
        Placement parent;
        bool selected;
    };
    std::vector<Pending> stack;
    stack.push_back({scene.world(), Placement(), false});
    while (!stack.empty()) {
        // Copied before pop_back, since popping destroys the element.
        Pending pending = stack.back();
        stack.pop_back();
        const SceneObject *object = pending.object;
        // An invisible object is dropped together with its whole subtree, because its children are
        // never pushed.
        if (!object->state->visible)
            continue;
        const bool selected = pending.selected || object->state->selected;
        const Shape *shape = cache.shape_of(*object);
        // An object without geometry adds no placement of its own, and its children are placed
        // directly in the parent's frame.
        Placement placement = shape ? compose(pending.parent, shape->rot, shape->loc) : pending.parent;
        visit(*object, shape, placement, selected);
        // Children are pushed first to last, so they are popped and visited last to first. The
        // order of items in the frame, and so the first_point tie-breaks, follows this.
        for (const SceneObject *child = object->first_child; child; child = child->next_sibling)
            stack.push_back({child, placement, selected});
    }
}

struct Point3 {
    double x, y, z;
};

// The camera's frame: its place and its right, up and forward axes (the rows of the rotation
// that takes world directions into the camera's).
struct CameraFrame {
    double eye[3];
    double axes[9];
    double near_plane;
    double focal;  // pixels per unit of x / z
    double centre_x, centre_y;

    Point3 from_world(const double *point) const {
        const double d[3] = {point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
        return {axes[0] * d[0] + axes[1] * d[1] + axes[2] * d[2],
                axes[3] * d[0] + axes[4] * d[1] + axes[5] * d[2],
                axes[6] * d[0] + axes[7] * d[1] + axes[8] * d[2]};
    }
    Point3 direction(const double *world) const {
        return {axes[0] * world[0] + axes[1] * world[1] + axes[2] * world[2],
                axes[3] * world[0] + axes[4] * world[1] + axes[5] * world[2],
                axes[6] * world[0] + axes[7] * world[1] + axes[8] * world[2]};
    }
};

// Example: yaw 0, pitch 0 gives back (0,0,1), so the eye sits distance units along +z from the
// target. forward is (0,0,-1), right is (1,0,0) and up works out to (0,1,0).
CameraFrame frame_of(const Camera &camera) {
    CameraFrame frame{};
    const double cp = std::cos(camera.pitch);
    const double back[3] = {cp * std::sin(camera.yaw), std::sin(camera.pitch), cp * std::cos(camera.yaw)};
    for (int i = 0; i < 3; ++i)
        frame.eye[i] = camera.target[i] + camera.distance * back[i];
    const double forward[3] = {-back[0], -back[1], -back[2]};
    // right = forward x up(0, 1, 0); pitch stays short of the poles, so it is never zero.
    double right[3] = {-forward[2], 0, forward[0]};
    const double length = std::hypot(right[0], right[2]);
    right[0] /= length;
    right[2] /= length;
    const double up[3] = {right[1] * forward[2] - right[2] * forward[1],
                          right[2] * forward[0] - right[0] * forward[2],
                          right[0] * forward[1] - right[1] * forward[0]};
    for (int i = 0; i < 3; ++i) {
        frame.axes[i] = right[i];
        frame.axes[3 + i] = up[i];
        frame.axes[6 + i] = forward[i];
    }
    // The near plane is a thousandth of the orbit distance, for example 0.01 at distance 10. The
    // floor of 1e-9 keeps it positive when the distance is zero.
    frame.near_plane = std::max(camera.distance * 1e-3, 1e-9);
    // Half the shorter side divided by tan of half the field of view, so a point at the edge of
    // the field lands on the edge of the shorter side.
    frame.focal = 0.5 * std::min(camera.width, camera.height) / std::tan(kFieldOfView / 2);
    frame.centre_x = camera.width / 2.0;
    frame.centre_y = camera.height / 2.0;
    return frame;
}

// The light comes from above, a little from the right and the front, fixed in the world, so that
// orbiting shows the faces' directions by their brightness.
constexpr double kLightDirection[3] = {0.36, 0.80, 0.48};
// Brightness therefore runs from 0.35 for a face seen edge-on to the light up to 1 for a face
// turned straight at it.
constexpr double kAmbient = 0.35;
// Packed as red, green, blue bytes, the same form shade returns.
constexpr std::uint32_t kLightMark = 0xFFD21F;

// The part of a polygon in front of the near plane (z >= near), in order.
void clip_near(const std::vector<Point3> &in, double near_plane, std::vector<Point3> &out) {
    // Each edge a to b keeps a when a is in front, and adds the crossing point when the edge
    // crosses the plane. Example: a.z 0, b.z 2, near 1 gives s 0.5 and the edge's midpoint at z 1.
    // An empty input gives an empty output.
    out.clear();
    const std::size_t count = in.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point3 &a = in[i];
        const Point3 &b = in[(i + 1) % count];
        const bool a_in = a.z >= near_plane;
        const bool b_in = b.z >= near_plane;
        if (a_in)
            out.push_back(a);
        if (a_in != b_in) {
            const double s = (near_plane - a.z) / (b.z - a.z);
            out.push_back({a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), near_plane});
        }
    }
}

std::uint32_t shade(const Colour &colour, double brightness) {
    auto channel = [brightness](float value) {
        // A channel of 0.7 at brightness 1 scales to 178.5, which lround makes 179. Values past 1
        // clip to 255.
        double scaled = std::clamp(static_cast<double>(value) * brightness, 0.0, 1.0);
        return static_cast<std::uint32_t>(std::lround(scaled * 255));
    };
    return channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
}

class Projector {
public:
    Projector(const Camera &camera, std::vector<Colour> materials, Frame &frame)
        : camera_(camera), view_(frame_of(camera)), materials_(std::move(materials)), frame_(frame) {
        const double length =
            std::sqrt(kLightDirection[0] * kLightDirection[0] + kLightDirection[1] * kLightDirection[1] +
                      kLightDirection[2] * kLightDirection[2]);
        const double light[3] = {kLightDirection[0] / length, kLightDirection[1] / length,
                                 kLightDirection[2] / length};
        // The light goes into camera space because the surface normals are computed from
        // camera-space corners. The vector already has length 1 (0.1296 + 0.64 + 0.2304), so
        // dividing by length leaves it unchanged.
        light_ = view_.direction(light);
    }

    void add_object(const SceneObject &object, const Shape *shape, const Placement &placement, bool selected);
    void add_light(const SceneObject &object, const Placement &placement, bool selected);

private:
    void add_surface(const SceneObject &object, const Shape &shape, const Surface &surface, bool selected);
    // Projects points_ (all in front of the near plane) as an item; false when it is off screen.
    bool emit(Item item, const std::vector<Point3> &points, bool closed);

    const Camera &camera_;
    CameraFrame view_;
    std::vector<Colour> materials_;
    Frame &frame_;
    Point3 light_{};
    // The three buffers are members so their storage is reused from one object and surface to the
    // next.
    std::vector<Point3> vertices_;  // the current object's, in camera space
    std::vector<Point3> corners_;
    std::vector<Point3> clipped_;
};

void Projector::add_object(const SceneObject &object, const Shape *shape, const Placement &placement,
                           bool selected) {
    // A light gets its mark and can still have surfaces of its own drawn below.
    if (object.type() == kTypeLight)
        add_light(object, placement, selected);
    if (!shape || shape->surfaces.empty())
        return;
    vertices_.clear();
    // One camera-space point per complete x y z triple, so vertices_[k] is the vertex that a
    // reference k names. A trailing partial triple is ignored.
    for (std::size_t i = 0; i + 2 < shape->vertices.size(); i += 3) {
        double world[3];
        apply(placement, &shape->vertices[i], world);
        vertices_.push_back(view_.from_world(world));
    }
    for (const Surface &surface : shape->surfaces)
        add_surface(object, *shape, surface, selected);
}

void Projector::add_light(const SceneObject &object, const Placement &placement, bool selected) {
    // A light is marked at its origin, the translation of its world placement.
    Point3 at = view_.from_world(placement.t);
    if (at.z < view_.near_plane)
        return;
    Item item;
    item.object = object.id;
    item.kind = ItemKind::kLight;
    item.selected = selected;
    item.rgb = kLightMark;
    if (emit(item, {at}, false))
        ++frame_.lights_drawn;
}

void Projector::add_surface(const SceneObject &object, const Shape &shape, const Surface &surface,
                            bool selected) {
    corners_.clear();
    for (std::uint32_t i = 0; i < surface.ref_count; ++i)
        corners_.push_back(vertices_[shape.refs[surface.first_ref + i]]);
    const Colour colour = surface.material < materials_.size() ? materials_[surface.material] : Colour();
    Item item;
    item.object = object.id;
    item.selected = selected;
    // A polygon with only two corners is drawn as a line as well.
    if (surface.kind != SurfaceKind::kPolygon || corners_.size() < 3) {
        // Lines are drawn whole or not at all: only when every point is in front of the camera.
        for (const Point3 &corner : corners_) {
            if (corner.z < view_.near_plane)
                return;
        }
        item.kind = ItemKind::kLine;
        item.rgb = shade(colour, 1.0);
        if (emit(item, corners_, surface.kind == SurfaceKind::kClosedLine))
            ++frame_.surfaces_in_view;
        return;
    }
    // Newell's normal, then the brightness of a face lit from either side.
    Point3 normal{0, 0, 0};
    for (std::size_t i = 0; i < corners_.size(); ++i) {
        const Point3 &a = corners_[i];
        const Point3 &b = corners_[(i + 1) % corners_.size()];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // Taking the absolute value lights a face equally from either side, so the winding of the
    // file's references does not matter.
    const double facing =
        length > 0 ? std::fabs(normal.x * light_.x + normal.y * light_.y + normal.z * light_.z) / length : 0;
    item.kind = ItemKind::kPolygon;
    item.rgb = shade(colour, kAmbient + (1 - kAmbient) * facing);
    // Clipping comes after shading, so the brightness is that of the whole face and not of the
    // part in front.
    clip_near(corners_, view_.near_plane, clipped_);
    if (clipped_.size() < 3)
        return;
    if (emit(item, clipped_, true))
        ++frame_.surfaces_in_view;
}

bool Projector::emit(Item item, const std::vector<Point3> &points, bool closed) {
    const auto first = static_cast<std::uint32_t>(frame_.points.size());
    double low_x = HUGE_VAL, low_y = HUGE_VAL, high_x = -HUGE_VAL, high_y = -HUGE_VAL;
    double depth = 0;
    for (const Point3 &point : points) {
        // Perspective divide by depth. Screen y is flipped because the camera's up points toward
        // the top of the screen, where pixel y is smallest.
        const double x = view_.centre_x + view_.focal * point.x / point.z;
        const double y = view_.centre_y - view_.focal * point.y / point.z;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            // A point that projects to infinity or NaN withdraws every point already pushed for
            // this item.
            frame_.points.resize(first);
            return false;
        }
        low_x = std::min(low_x, x);
        high_x = std::max(high_x, x);
        low_y = std::min(low_y, y);
        high_y = std::max(high_y, y);
        depth += point.z;
        frame_.points.push_back(static_cast<float>(x));
        frame_.points.push_back(static_cast<float>(y));
    }
    // Closed lines repeat their first point. Polygons stay implicitly closed.
    if (closed && item.kind == ItemKind::kLine) {
        frame_.points.push_back(frame_.points[first]);
        frame_.points.push_back(frame_.points[first + 1]);
    }
    // Rejected only when the bounding box lies wholly outside the screen. An item that partly
    // overlaps the screen is kept.
    const bool off_screen = high_x < 0 || high_y < 0 || low_x > camera_.width || low_y > camera_.height;
    if (off_screen) {
        frame_.points.resize(first);
        return false;
    }
    item.first_point = first;
    item.point_count = static_cast<std::uint32_t>((frame_.points.size() - first) / 2);
    // Depth is the mean camera z of the points given, leaving out the repeated point of a closed
    // line.
    item.depth = static_cast<float>(depth / static_cast<double>(points.size()));
    const float *p = &frame_.points[first];
    double area = 0;
    // Shoelace area for polygons and total length for lines. project_scene ranks surfaces by this
    // value when there are too many.
    if (item.kind == ItemKind::kPolygon) {
        for (std::size_t i = 0; i < item.point_count; ++i) {
            const std::size_t j = (i + 1) % item.point_count;
            area +=
                static_cast<double>(p[2 * i]) * p[2 * j + 1] - static_cast<double>(p[2 * j]) * p[2 * i + 1];
        }
        area = std::fabs(area) / 2;
    } else {
        for (std::size_t i = 0; i + 1 < item.point_count; ++i)
            area += std::hypot(p[2 * i + 2] - p[2 * i], p[2 * i + 3] - p[2 * i + 1]);
    }
    item.area = static_cast<float>(area);
    frame_.items.push_back(item);
    return true;
}

}  // namespace

Frame project_scene(const Scene &scene, ShapeCache &cache, const Camera &camera, std::size_t max_surfaces) {
    Frame frame;
    Projector projector(camera, read_materials(scene.preamble), frame);
    walk_shown(scene, cache,
               [&projector](const SceneObject &object, const Shape *shape, const Placement &placement,
                            bool selected) { projector.add_object(object, shape, placement, selected); });

    // Lights always stay, drawn over everything; of the surfaces, the largest on screen.
    std::vector<Item> lights;
    std::vector<Item> surfaces;
    for (const Item &item : frame.items)
        (item.kind == ItemKind::kLight ? lights : surfaces).push_back(item);
    // Keeps the max_surfaces largest on screen. The tie on first_point makes the choice the same
    // from one run to the next.
    if (surfaces.size() > max_surfaces) {
        std::nth_element(surfaces.begin(), surfaces.begin() + static_cast<std::ptrdiff_t>(max_surfaces),
                         surfaces.end(), [](const Item &a, const Item &b) {
                             return a.area != b.area ? a.area > b.area : a.first_point < b.first_point;
                         });
        surfaces.resize(max_surfaces);
    }
    // Painter's order: the farthest surface first, so nearer ones are drawn over it.
    std::sort(surfaces.begin(), surfaces.end(), [](const Item &a, const Item &b) {
        return a.depth != b.depth ? a.depth > b.depth : a.first_point < b.first_point;
    });
    // Counts surfaces only; lights are appended after it and stay outside the limit.
    frame.surfaces_drawn = surfaces.size();
    frame.items = std::move(surfaces);
    frame.items.insert(frame.items.end(), lights.begin(), lights.end());
    return frame;
}

// The box of every shown vertex and light origin. The centre is the box's middle and the radius
// half its diagonal. Example: a box from 0 to 2 on every axis gives centre (1,1,1) and radius
// sqrt(12)/2, about 1.73.
std::optional<Bounds> scene_bounds(const Scene &scene, ShapeCache &cache) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool any = false;
    auto take = [&](const double *point) {
        // A vertex too far to draw (view_geometry.cpp leaves its surfaces out) frames nothing.
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(point[i]) || std::fabs(point[i]) > 1e30)
                return;
        }
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], point[i]);
            high[i] = std::max(high[i], point[i]);
        }
        any = true;
    };
    walk_shown(
        scene, cache,
        [&](const SceneObject &object, const Shape *shape, const Placement &placement, bool /*selected*/) {
            if (object.type() == kTypeLight)
                take(placement.t);
            if (!shape)
                return;
            for (std::size_t i = 0; i + 2 < shape->vertices.size(); i += 3) {
                double world[3];
                apply(placement, &shape->vertices[i], world);
                take(world);
            }
        });
    // With nothing shown, or only points too far to draw, there is no box to frame.
    if (!any)
        return std::nullopt;
    Bounds bounds;
    double squared = 0;
    for (int i = 0; i < 3; ++i) {
        bounds.centre[i] = (low[i] + high[i]) / 2;
        squared += (high[i] - low[i]) * (high[i] - low[i]);
    }
    bounds.radius = std::sqrt(squared) / 2;
    return bounds;
}

}  // namespace hostsim::view
