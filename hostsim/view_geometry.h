// The geometry of a scene as the window's view draws it: the numbers in the lines the .ac reader
// kept for each object (loc, rot, the vertex rows, the surfaces) and the materials' colours in the
// file's preamble. Everything here only reads those lines; nothing is written back into them, so
// a file loaded and saved stays the same byte for byte. Knows nothing of Tcl or of the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/scene.h"

namespace hostsim::view {

struct Colour {
    float red = 0.7F;
    float green = 0.7F;
    float blue = 0.7F;
};

// What a surface is drawn as, from the low four bits of its SURF flags.
enum class SurfaceKind : std::uint8_t { kPolygon, kClosedLine, kLine };

struct Surface {
    std::uint32_t first_ref = 0;  // the first of its vertex indices in Shape::refs
    std::uint32_t ref_count = 0;
    std::uint32_t material = 0;  // an index into the materials; one past them: the default colour
    SurfaceKind kind = SurfaceKind::kPolygon;
};

// One object's own geometry, in its own coordinates: a point v of the object lies at
// rot * v + loc in its parent's (rot's rows are the file's three triples in order).
struct Shape {
    double rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double loc[3] = {0, 0, 0};
    std::vector<float> vertices;      // x y z for each vertex row, in file order
    std::vector<std::uint32_t> refs;  // every index names a vertex (surfaces that do not are left out)
    std::vector<Surface> surfaces;
};

// Reads an object's kept lines (SceneObject::file_lines) into shape; false when they hold no
// geometry at all (no loc, rot or vertex row), shape then being the identity. A line that does not read as
// its keyword says is left out, and so is a surface with fewer than two references or one naming a vertex
// that is not there: the view draws what makes sense and never fails. The lines are borrowed for the call.
bool read_shape(const std::vector<std::string> &file_lines, Shape &shape);

// The colours of the MATERIAL lines of a file's preamble, in order (a surface's mat index). A
// line without a readable rgb gets the default colour, so the indices stay right.
std::vector<Colour> read_materials(const std::vector<std::string> &preamble);

// The shapes of a scene's objects, read once each and kept: a redraw reads numbers, not text.
// An object's entry is read again when its kept lines are not the ones it was read from;
// forget() drops everything, for a scene replaced by another (whose objects reuse the ids).
class ShapeCache {
public:
    // The object's shape, or null when it has none (no loc, rot or vertices). The pointer stays
    // valid until the next call of shape_of or forget; owned by the cache.
    const Shape *shape_of(const SceneObject &object);
    void forget();

private:
    struct Entry {
        std::uintptr_t lines = 0;  // the address of the file_lines' first it was read from, and how many
        std::size_t line_count = 0;
        std::int32_t shape = -1;  // index into shapes_; -1: none
        bool read = false;
    };
    std::vector<Entry> entries_;  // index: object id
    std::vector<Shape> shapes_;
};

}  // namespace hostsim::view
