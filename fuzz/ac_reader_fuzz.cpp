// Fuzzes the .ac reader and writer. For every file the reader accepts:
//  - without warnings: writing it back gives the same bytes, and reading that again gives the
//    same objects;
//  - with warnings: the file written reads back without any, to the same objects, and is
//    written back byte for byte;
//  - after changing names, data texts, visibility and types the way a user would, the written
//    file reads back with exactly those changes (changed names as the format can hold them).
// Any difference aborts, and so does any crash or sanitizer report.
#include "hostsim/ac_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void require(bool condition, const char *what) {
    if (condition)
        return;
    std::fprintf(stderr, "ac_reader_fuzz: %s\n", what);
    std::abort();
}

// The name as a file can hold it: one line, no double quotes.
std::string storable_name(std::string name) {
    for (char &c : name) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
    }
    return name;
}

int written_type(int type, bool is_world) {
    if (is_world)
        return hostsim::kAcWorld;
    return type >= hostsim::kAcWorld && type <= hostsim::kAcLight ? type : hostsim::kAcPoly;
}

// Changes every object a little, differently by position, to drive the writer's rewriting.
void edit_like_a_user(hostsim::AcFile &file) {
    for (std::size_t i = 0; i < file.objects.size(); ++i) {
        hostsim::AcObject &object = file.objects[i];
        switch (i % 4) {
        case 0:
            object.name = object.name.value_or("") + "\"x\nq";
            break;
        case 1:
            if (object.data)
                object.data.reset();
            else
                object.data = std::string("line\n//dlayer3\n", 15);
            break;
        case 2:
            object.hidden = !object.hidden;
            object.name.reset();
            break;
        default:
            object.type = (object.type + 1) % 5;
            if (object.data)
                object.data->append("more");
            break;
        }
    }
}

// The objects' fields, the kept lines aside (a mended file's count lines differ).
bool same_objects(const hostsim::AcFile &left, const hostsim::AcFile &right) {
    if (left.objects.size() != right.objects.size())
        return false;
    for (std::size_t i = 0; i < left.objects.size(); ++i) {
        const hostsim::AcObject &a = left.objects[i];
        const hostsim::AcObject &b = right.objects[i];
        if (a.type != b.type || a.name != b.name || a.data != b.data || a.hidden != b.hidden ||
            a.parent != b.parent)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    std::string_view text(reinterpret_cast<const char *>(bytes), size);
    hostsim::AcReadResult first = hostsim::ac_read_text(text, "fuzz.ac");
    if (!first.ok()) {
        require(first.file.objects.empty(), "a refused file left a partial result");
        return 0;
    }
    require(first.warnings.size() <= hostsim::kAcMostWarnings, "more warnings than the limit");
    hostsim::AcWriteResult written = hostsim::ac_write_text(first.file);
    require(written.ok(), "an accepted file could not be written");
    hostsim::AcReadResult second = hostsim::ac_read_text(written.text, "fuzz.ac");
    require(second.ok(), "a written file was refused");
    require(second.warnings.empty(), "a written file has warnings");
    if (first.warnings.empty()) {
        require(written.text == text, "an unchanged file was not written byte for byte");
        require(second.file == first.file, "a written file read back differently");
    } else {
        require(same_objects(second.file, first.file), "a mended file read back differently");
        hostsim::AcWriteResult again = hostsim::ac_write_text(second.file);
        require(again.ok() && again.text == written.text, "a mended file was not written byte for byte");
    }

    hostsim::AcFile edited = first.file;
    edit_like_a_user(edited);
    hostsim::AcWriteResult rewritten = hostsim::ac_write_text(edited);
    require(rewritten.ok(), "an edited file could not be written");
    hostsim::AcReadResult third = hostsim::ac_read_text(rewritten.text, "fuzz.ac");
    require(third.ok(), "an edited file was refused");
    require(third.file.objects.size() == edited.objects.size(), "edited file: object count");
    for (std::size_t i = 0; i < edited.objects.size(); ++i) {
        const hostsim::AcObject &want = edited.objects[i];
        const hostsim::AcObject &got = third.file.objects[i];
        require(got.parent == want.parent, "edited file: parent");
        require(got.type == written_type(want.type, i == 0), "edited file: type");
        require(got.hidden == want.hidden, "edited file: hidden");
        require(got.data == want.data, "edited file: data");
        require(got.name.has_value() == want.name.has_value(), "edited file: name presence");
        // A name left as it was keeps its line, quotes and all; a changed one is made storable.
        const std::optional<std::string> &before = first.file.objects[i].name;
        if (want.name)
            require(*got.name == (want.name == before ? *want.name : storable_name(*want.name)),
                    "edited file: name");
    }
    return 0;
}
