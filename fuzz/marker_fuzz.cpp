// Fuzzes the layer marker: the planner, the reader, and the real writer of the
// layer table.
//
// The input is a data text (NUL bytes dropped, since a data text is a C string;
// anything else, binary bytes included, is kept). The first input byte also
// says whether the object has no data text at all. For every layer 0..9 the
// text is written through LayerTable::write_marker_in_scene into a one-object host and
// read back; after each write:
//  - reading gives the layer written;
//  - the text is exactly what the marker rules give, computed here
//  independently: the first
//    "//dlayer" with a character after it has that character replaced (length
//    unchanged); a text ending right after its first "//dlayer" gets the digit
//    appended (+1); a text without one gets "\n//dlayer" and the digit appended
//    (+10); no data text at all becomes the bare marker;
//  - the text before the first marker is never changed.
// parse_marker on the unwritten text is checked against the same independent
// reading. Any violated property aborts with a message, as does any sanitizer
// report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "layers/layer_marker.h"
#include "layers/layer_table.h"
#include "tests/support/marker_rules.h"

namespace {

void require(bool condition, const char *what, int layer) {
    if (condition)
        return;
    std::fprintf(stderr, "marker_fuzz: layer %d: %s\n", layer, what);
    std::abort();
}

// The one object the writer sees: its data text, or none.
struct FuzzObject {
    bool has_data = false;
    std::string data;
};

FuzzObject the_object;

HostObject *the_handle() {
    return reinterpret_cast<HostObject *>(&the_object);
}

// The position of the first marker, searched byte by byte (not with the library
// search the product uses), or npos.
std::size_t first_marker(const std::string &text) {
    const std::string marker = "//dlayer";
    if (text.size() < marker.size())
        return std::string::npos;
    for (std::size_t at = 0; at + marker.size() <= text.size(); ++at) {
        std::size_t matched = 0;
        while (matched < marker.size() && text[at + matched] == marker[matched])
            ++matched;
        if (matched == marker.size())
            return at;
    }
    return std::string::npos;
}

void check_planner(const std::string &text, int layer) {
    const MarkerEdit edit = plan_marker_edit(text.c_str(), layer);
    const std::string expected = marker_rules::written(true, text, layer);
    require(edit.digit == '0' + layer, "the plan carries the wrong digit", layer);
    switch (edit.kind) {
    case MarkerEdit::kSetDigit:
        require(expected.size() == text.size(), "an in-place edit where the text must grow", layer);
        require(edit.text == nullptr, "an in-place edit allocated a text", layer);
        require(edit.digit_offset < text.size() && expected[edit.digit_offset] == edit.digit,
                "an in-place edit at the wrong place", layer);
        return;
    case MarkerEdit::kReplaceText:
        require(edit.text != nullptr, "a replacement without a text", layer);
        require(expected == edit.text, "a replacement text other than the rules give", layer);
        std::free(edit.text);
        return;
    case MarkerEdit::kNoMemory:
        require(false, "out of memory without a failing allocator", layer);
        return;
    }
    require(false, "an unknown kind of edit", layer);
}

void check_writer(const LayerTable &table, const FuzzObject &original, int layer) {
    the_object = original;
    table.write_marker_in_scene(the_handle(), layer);
    require(the_object.has_data, "the writer left no data text", layer);
    const std::string written = the_object.data.c_str();
    require(written.size() == the_object.data.size(), "the writer left a NUL inside the text", layer);

    const std::string expected = marker_rules::written(original.has_data, original.data, layer);
    require(written == expected, "the written text differs from the rules", layer);
    require(table.read_marker(the_handle()) == layer, "reading does not give the layer written", layer);
    require(parse_marker(written.c_str()) == layer, "parsing does not give the layer written", layer);

    if (!original.has_data)
        return;
    const std::size_t growth = written.size() - original.data.size();
    const std::size_t marker = first_marker(original.data);
    if (marker == std::string::npos)
        require(growth == 10, "a text without a marker did not grow by 10", layer);
    else if (marker + 8 == original.data.size())
        require(growth == 1, "a text ending in a bare marker did not grow by 1", layer);
    else
        require(growth == 0, "a text with a marker and a digit changed length", layer);
    const std::size_t kept = marker == std::string::npos ? original.data.size() : marker + 8;
    require(written.compare(0, kept, original.data, 0, kept) == 0, "the text before the digit changed",
            layer);
}

}  // namespace

// The host functions the marker writer calls, over the one fuzz object, and those a walk of the
// scene and its messages need (the table's own file holds its census): the scene is the fuzz
// object alone, outside any world, so no walk meets it.
extern "C" {

HostObject *ac_get_world(void) {
    return nullptr;
}

List *ac_object_get_childrenlist(HostObject *) {
    return nullptr;
}

// The message of a census that could not walk the whole scene: this scene has no walk to cut short.
void windows_message_dialog(const char *) {}
void display_message(const char *, ...) {}

// The lists of the objects in no layer that a census of every layer collects: this scene has none.
void list_add_item_head(List **, void *) {}
void list_free(List **list) {
    *list = nullptr;
}

int ac_object_get_type(HostObject *) {
    return 1;
}

char *ac_object_get_data(HostObject *object) {
    if (object != the_handle() || !the_object.has_data)
        return nullptr;
    return the_object.data.data();
}

void object_set_userdata(HostObject *object, const char *text) {
    if (object != the_handle())
        return;
    // Copied first: a writer may hand back the object's own text.
    std::string copy = text != nullptr ? text : "";
    the_object.has_data = text != nullptr;
    the_object.data = std::move(copy);
}

}  // extern "C"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    // Made once: the table prints a line when it is created.
    static const LayerTable table;

    FuzzObject original;
    original.has_data = !(size > 0 && bytes[0] == 0xff);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            original.data.push_back(static_cast<char>(bytes[i]));
    }
    if (!original.has_data)
        original.data.clear();

    require(parse_marker(original.has_data ? original.data.c_str() : nullptr) ==
                marker_rules::read(original.has_data, original.data),
            "reading the unwritten text differs from the rules", -1);
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (original.has_data)
            check_planner(original.data, layer);
        check_writer(table, original, layer);
    }
    return 0;
}
