// Reading the numbers of the kept .ac lines for the view. The reader has already checked the
// counts against the rows that follow (and mended them), so the rows of a count are the number
// rows after it; the lines are walked once, in order.
#include "hostsim/view_geometry.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostsim/ac_syntax.h"

namespace hostsim::view {

namespace {

using ac_syntax::argument_of;
using ac_syntax::is_blank;
using ac_syntax::is_number_row;
using ac_syntax::keyword_of;

// Reads up to `count` numbers from text, blanks between them; returns how many it read.
std::size_t read_numbers(std::string_view text, double *numbers, std::size_t count) {
    std::size_t read = 0;
    const char *at = text.data();
    const char *end = text.data() + text.size();
    while (read < count) {
        while (at < end && ac_syntax::is_space(*at))
            ++at;
        if (at == end)
            break;
        if (*at == '+')  // from_chars takes no plus sign; writers do write them
            ++at;
        double value = 0;
        auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at)
            break;
        numbers[read++] = value;
        at = next;
    }
    return read;
}

double finite_or_zero(double value) {
    return std::isfinite(value) && std::fabs(value) < 1e30 ? value : 0;
}

std::uint32_t flags_of(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::uint32_t flags = 0;
    std::from_chars(text.data(), text.data() + text.size(), flags, 16);
    return flags;
}

SurfaceKind kind_of_flags(std::uint32_t flags) {
    switch (flags & 0xFU) {
    case 1:
        return SurfaceKind::kClosedLine;
    case 2:
        return SurfaceKind::kLine;
    default:
        return SurfaceKind::kPolygon;
    }
}

// The surface being read, and what is left of its reference rows.
struct OpenSurface {
    Surface surface;
    std::uint64_t refs_left = 0;
    bool open = false;
    bool broken = false;  // a reference names no vertex: left out
};

class ShapeReader {
public:
    explicit ShapeReader(Shape &shape) : shape_(shape) {}
    void read_line(std::string_view line);
    void finish() { close_surface(); }
    bool has_geometry() const { return has_geometry_; }

private:
    void read_vertex(std::string_view line);
    void read_reference(std::string_view line);
    void close_surface();

    Shape &shape_;
    std::uint64_t vertex_rows_left_ = 0;
    std::vector<bool> unusable_;  // per vertex: a coordinate that is no finite number
    OpenSurface surface_;
    bool has_geometry_ = false;
};

void ShapeReader::read_line(std::string_view line) {
    // Slot lines (type, name, data, hidden, kids) and file lines that began like one hold no
    // geometry.
    if (line.empty() || line.front() == ac_syntax::kSlotMark || is_blank(line))
        return;
    if (is_number_row(line)) {
        if (vertex_rows_left_ > 0) {
            --vertex_rows_left_;
            read_vertex(line);
        } else if (surface_.open && surface_.refs_left > 0) {
            --surface_.refs_left;
            read_reference(line);
        }
        return;
    }
    vertex_rows_left_ = 0;
    std::string_view keyword = keyword_of(line);
    std::string_view argument = argument_of(line);
    double numbers[9];
    if (keyword == "loc" && read_numbers(argument, numbers, 3) == 3) {
        for (int i = 0; i < 3; ++i)
            shape_.loc[i] = finite_or_zero(numbers[i]);
        has_geometry_ = true;
    } else if (keyword == "rot" && read_numbers(argument, numbers, 9) == 9) {
        for (int i = 0; i < 9; ++i)
            shape_.rot[i] = finite_or_zero(numbers[i]);
        has_geometry_ = true;
    } else if (keyword == "numvert") {
        close_surface();
        vertex_rows_left_ = ac_syntax::count_in(line).value_or(0);
    } else if (keyword == "SURF") {
        close_surface();
        surface_ = OpenSurface();
        surface_.open = true;
        surface_.surface.kind = kind_of_flags(flags_of(argument));
        surface_.surface.first_ref = static_cast<std::uint32_t>(shape_.refs.size());
    } else if (keyword == "mat" && surface_.open) {
        std::uint32_t material = 0;
        std::from_chars(argument.data(), argument.data() + argument.size(), material);
        surface_.surface.material = material;
    } else if (keyword == "refs" && surface_.open) {
        surface_.refs_left = ac_syntax::count_in(line).value_or(0);
    }
}

void ShapeReader::read_vertex(std::string_view line) {
    double xyz[3] = {0, 0, 0};
    read_numbers(line, xyz, 3);
    bool finite = true;
    for (double value : xyz) {
        // A float is what the view computes with; a number past it is no place to draw.
        finite = finite && std::isfinite(value) && std::fabs(value) < 1e30;
        shape_.vertices.push_back(static_cast<float>(value));
    }
    unusable_.push_back(!finite);
    has_geometry_ = true;
}

void ShapeReader::read_reference(std::string_view line) {
    double index = -1;
    read_numbers(line, &index, 1);
    const double vertex_count = static_cast<double>(unusable_.size());
    if (!(index >= 0 && index < vertex_count) || unusable_[static_cast<std::size_t>(index)]) {
        surface_.broken = true;
        return;
    }
    shape_.refs.push_back(static_cast<std::uint32_t>(index));
    ++surface_.surface.ref_count;
}

void ShapeReader::close_surface() {
    if (!surface_.open)
        return;
    surface_.open = false;
    if (surface_.broken || surface_.surface.ref_count < 2) {
        shape_.refs.resize(surface_.surface.first_ref);
        return;
    }
    shape_.surfaces.push_back(surface_.surface);
}

}  // namespace

bool read_shape(const std::vector<std::string> &file_lines, Shape &shape) {
    shape = Shape();
    ShapeReader reader(shape);
    for (const std::string &line : file_lines)
        reader.read_line(line);
    reader.finish();
    return reader.has_geometry();
}

std::vector<Colour> read_materials(const std::vector<std::string> &preamble) {
    std::vector<Colour> colours;
    for (const std::string &line : preamble) {
        if (keyword_of(line) != "MATERIAL")
            continue;
        Colour colour;
        // The name is quoted and may hold anything; the rgb comes after its closing quote.
        std::string_view text(line);
        std::size_t after_name = text.rfind('"');
        std::size_t rgb = text.find(" rgb ", after_name == std::string_view::npos ? 0 : after_name);
        double values[3];
        if (rgb != std::string_view::npos && read_numbers(text.substr(rgb + 5), values, 3) == 3) {
            colour.red = static_cast<float>(values[0]);
            colour.green = static_cast<float>(values[1]);
            colour.blue = static_cast<float>(values[2]);
        }
        colours.push_back(colour);
    }
    return colours;
}

const Shape *ShapeCache::shape_of(const SceneObject &object) {
    if (object.id >= entries_.size())
        entries_.resize(object.id + 1);
    Entry &entry = entries_[object.id];
    const std::vector<std::string> &lines = object.file_lines;
    if (!entry.read || entry.lines != reinterpret_cast<std::uintptr_t>(lines.data()) ||
        entry.line_count != lines.size()) {
        entry.read = true;
        entry.lines = reinterpret_cast<std::uintptr_t>(lines.data());
        entry.line_count = lines.size();
        Shape shape;
        if (lines.empty() || !read_shape(lines, shape)) {
            // A slot of a shape read before stays unused; a new scene drops them all.
            entry.shape = -1;
        } else if (entry.shape >= 0) {
            shapes_[static_cast<std::size_t>(entry.shape)] = std::move(shape);
        } else {
            entry.shape = static_cast<std::int32_t>(shapes_.size());
            shapes_.push_back(std::move(shape));
        }
    }
    return entry.shape < 0 ? nullptr : &shapes_[static_cast<std::size_t>(entry.shape)];
}

void ShapeCache::forget() {
    entries_.clear();
    shapes_.clear();
}

}  // namespace hostsim::view
