// The .ac reader. It walks the whole file held in memory with string_views (a million small
// objects must load in seconds) and does not recurse: objects are kept flat and nesting is
// tracked with an explicit stack.
//
// Where a file deviates from the format the way real exporters do, the reader takes what is there
// as other readers take it, warns once per deviation, and mends the kept lines where the writer
// would not (the counts of vertex rows, surfaces and references), so the file it writes is
// correct. What it cannot make sense of is an error, and nothing of the file is kept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/ac_format.h"
#include "hostsim/ac_line_cursor.h"
#include "hostsim/ac_syntax.h"

namespace hostsim {

namespace {

using namespace ac_syntax;

// An object whose children are still being read.
struct OpenObject {
    std::size_t index;
    std::uint64_t children_read;
    std::uint64_t children_counted;
    std::size_t kids_line;
};

std::string plural(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

class Reader {
public:
    // `added` bytes at the end of `text` are a line end the file lacked (see ac_read_text).
    Reader(std::string_view text, std::string_view source, std::string_view line_end, std::size_t added)
        : cursor_(text), source_(source), line_end_(line_end), added_(added) {}

    // Fills `file` completely or reports the first fault in `error`.
    bool read(AcFile &file);
    const std::string &error() const { return error_; }
    // What the read tolerated, in file order.
    std::vector<std::string> take_warnings();

private:
    bool fail(std::size_t line, const std::string &reason) {
        error_ = std::string(source_) + ":" + std::to_string(line) + ": " + reason;
        return false;
    }
    void warn(std::size_t line, const std::string &reason);
    bool fail_count(std::size_t line, std::string_view keyword, CountStatus status, std::string_view text);
    bool read_count(std::size_t line_number, std::string_view line, std::uint64_t &count);
    bool read_world(AcFile &file);
    bool read_object(std::string_view object_line, std::size_t object_line_number, AcObject &object,
                     std::uint64_t &children, std::size_t &kids_line);
    bool read_data(std::string_view line, std::size_t line_number, AcObject &object);
    void read_rows(AcObject &object, std::uint64_t count, std::size_t count_line);
    bool read_surfaces(AcObject &object, std::uint64_t count, std::size_t count_line);
    bool read_subtree(AcFile &file, std::vector<OpenObject> &open);
    bool read_top_level(AcFile &file, bool has_world);
    void mend_count(AcObject &object, std::size_t count_index, std::uint64_t found);

    LineCursor cursor_;
    std::string_view source_;
    std::string_view line_end_;
    std::size_t added_;
    std::string error_;
    std::vector<std::pair<std::size_t, std::string>> warnings_;  // line, reason
    std::size_t unlisted_warnings_ = 0;
    std::size_t first_unlisted_line_ = 0;
};

void Reader::warn(std::size_t line, const std::string &reason) {
    if (warnings_.size() + 1 < kAcMostWarnings) {
        warnings_.emplace_back(line, reason);
        return;
    }
    if (unlisted_warnings_++ == 0 || line < first_unlisted_line_)
        first_unlisted_line_ = line;
}

std::vector<std::string> Reader::take_warnings() {
    // Most warnings come in file order; a few are known only once what follows has been read.
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [](const auto &left, const auto &right) { return left.first < right.first; });
    if (unlisted_warnings_ > 0)
        warnings_.emplace_back(first_unlisted_line_,
                               plural(unlisted_warnings_, "more deviation", "more deviations") +
                                   " from here on, not listed");
    std::vector<std::string> texts;
    texts.reserve(warnings_.size());
    for (const auto &[line, reason] : warnings_)
        texts.push_back(std::string(source_) + ":" + std::to_string(line) + ": warning: " + reason);
    warnings_.clear();
    unlisted_warnings_ = 0;
    return texts;
}

bool Reader::fail_count(std::size_t line, std::string_view keyword, CountStatus status,
                        std::string_view text) {
    std::string name(keyword);
    std::string argument = printable(argument_of(text));
    switch (status) {
    case CountStatus::kNegative:
        return fail(line, "negative count: " + name + " " + argument);
    case CountStatus::kTooLarge:
        return fail(line, name + " count " + argument + " is too large");
    case CountStatus::kNotNumber:
        return fail(line, name + " count is not a number: \"" + argument + "\"");
    case CountStatus::kOk:
        break;
    }
    return true;
}

bool Reader::read_count(std::size_t line_number, std::string_view line, std::uint64_t &count) {
    CountStatus status = parse_count(line, count);
    if (status != CountStatus::kOk)
        return fail_count(line_number, keyword_of(line), status, line);
    return true;
}

// A count line kept among the object's lines says what was found, so the file written back
// reads without this warning.
void Reader::mend_count(AcObject &object, std::size_t count_index, std::uint64_t found) {
    std::string &line = object.file_lines[count_index];
    std::string mended(keyword_of(line));
    mended += ' ';
    mended += std::to_string(found);
    mended += line_end_of(line);
    line = std::move(mended);
}

bool Reader::read(AcFile &file) {
    if (cursor_.at_end())
        return fail(1, "empty file");
    std::string_view header = cursor_.take_line();
    if (!is_header(header))
        return fail(1, "expected AC3D header (\"AC3D\" and a version digit)");
    file.preamble.emplace_back(header);

    // Everything up to the first object is kept as it is: materials and whatever else a newer
    // host writes there.
    for (;;) {
        if (cursor_.at_end())
            return fail(cursor_.line_number(), "no OBJECT world in the file");
        if (keyword_of(cursor_.peek_line()) == "OBJECT")
            break;
        file.preamble.emplace_back(cursor_.take_line());
    }
    bool has_world = argument_of(cursor_.peek_line()) == "world";
    if (has_world && !read_world(file))
        return false;
    if (!has_world) {
        // The world is made here, as if in memory: the writer gives it its lines.
        file.objects.emplace_back();
        file.objects.back().type = kAcWorld;
    }
    if (!read_top_level(file, has_world))
        return false;
    if (line_end_ != "\n")
        file.trailer.push_back(kAcMainLineEnd + std::string(line_end_));
    return true;
}

bool Reader::read_world(AcFile &file) {
    std::size_t world_line_number = cursor_.line_number();
    std::string_view world_line = cursor_.take_line();
    file.objects.emplace_back();
    std::uint64_t children = 0;
    std::size_t kids_line = 0;
    if (!read_object(world_line, world_line_number, file.objects.back(), children, kids_line))
        return false;
    std::vector<OpenObject> open;
    open.push_back({0, 0, children, kids_line});
    return read_subtree(file, open);
}

// What follows the world: blank lines, and objects that other readers take as the world's
// children (all of them when the file has no world).
bool Reader::read_top_level(AcFile &file, bool has_world) {
    std::size_t first_line = 0;
    std::uint64_t count = 0;
    for (;;) {
        std::size_t blank_lines = 0;
        while (!cursor_.at_end() && is_blank(cursor_.peek_line())) {
            file.trailer.emplace_back(cursor_.take_line());
            ++blank_lines;
        }
        if (cursor_.at_end())
            break;
        std::size_t line_number = cursor_.line_number();
        std::string_view line = cursor_.peek_line();
        if (keyword_of(line) != "OBJECT")
            return fail(line_number, std::string(has_world ? "unexpected text after the world"
                                                           : "unexpected text after the objects") +
                                         ": \"" + printable(trim_right(line)) + "\"");
        // Blank lines before an object are its own.
        std::vector<std::string> &own = file.trailer;
        std::vector<std::string> lines(own.end() - static_cast<std::ptrdiff_t>(blank_lines), own.end());
        own.resize(own.size() - blank_lines);
        if (count++ == 0)
            first_line = line_number;
        std::vector<OpenObject> open;
        open.push_back({0, 0, 1, line_number});
        std::size_t first_object = file.objects.size();
        if (!read_subtree(file, open))
            return false;
        std::vector<std::string> &kept = file.objects[first_object].file_lines;
        kept.insert(kept.begin(), lines.begin(), lines.end());
    }
    if (count == 0)
        return true;
    if (has_world)
        warn(first_line, plural(count, "object follows", "objects follow") +
                             " the world instead of being inside it: put under the world");
    else
        warn(first_line, "the first object is not the world: " +
                             plural(count, "top-level object is", "top-level objects are") +
                             " put under one");
    return true;
}

// Reads the objects counted by the open objects' kids lines, depth first, without recursion.
// Children missing at the end of the file count as not there.
bool Reader::read_subtree(AcFile &file, std::vector<OpenObject> &open) {
    while (!open.empty()) {
        OpenObject &parent = open.back();
        if (parent.children_read == parent.children_counted) {
            open.pop_back();
            continue;
        }
        std::size_t parent_index = parent.index;
        std::size_t parent_kids_line = parent.kids_line;

        // Blank lines between objects belong to the object that follows them.
        AcObject child;
        child.parent = parent_index;
        while (!cursor_.at_end() && is_blank(cursor_.peek_line()))
            child.file_lines.emplace_back(cursor_.take_line());
        if (cursor_.at_end()) {
            for (const OpenObject &missing : open) {
                if (missing.children_read == missing.children_counted)
                    continue;
                warn(missing.kids_line,
                     "kids count " + std::to_string(missing.children_counted) + ", but only " +
                         plural(missing.children_read, "object follows", "objects follow") +
                         ": the rest count as not there");
            }
            file.trailer.insert(file.trailer.end(), child.file_lines.begin(), child.file_lines.end());
            open.clear();
            return true;
        }
        std::size_t object_line_number = cursor_.line_number();
        std::string_view object_line = cursor_.take_line();
        if (keyword_of(object_line) != "OBJECT")
            return fail(object_line_number, "expected OBJECT for a child counted by the kids line " +
                                                std::to_string(parent_kids_line) + ", found \"" +
                                                printable(trim_right(object_line)) + "\"");
        ++parent.children_read;

        std::uint64_t children = 0;
        std::size_t kids_line = 0;
        if (!read_object(object_line, object_line_number, child, children, kids_line))
            return false;
        file.objects.push_back(std::move(child));
        if (children > 0)
            open.push_back({file.objects.size() - 1, 0, children, kids_line});
    }
    return true;
}

// Reads one object from its OBJECT line up to and including its kids line.
bool Reader::read_object(std::string_view object_line, std::size_t object_line_number, AcObject &object,
                         std::uint64_t &children, std::size_t &kids_line) {
    std::string_view kind = argument_of(object_line);
    std::optional<int> type = type_of_kind(kind);
    if (!type)
        return fail(object_line_number, "unknown object kind \"" + printable(kind) + "\"");
    object.type = *type;
    object.file_lines.push_back(make_slot(kTypeSlot, object_line));

    std::size_t name_line = 0;
    std::size_t data_line = 0;
    for (;;) {
        if (cursor_.at_end()) {
            // A file cut short: the writer gives the object the kids line it lacks.
            warn(object_line_number, "the file ends before the object's kids line: taken as kids 0");
            children = 0;
            kids_line = object_line_number;
            return true;
        }
        std::size_t line_number = cursor_.line_number();
        std::string_view keyword = keyword_of(cursor_.peek_line());
        if (keyword == "OBJECT")
            return fail(object_line_number, "missing kids: the object ends at line " +
                                                std::to_string(line_number) + " without a kids line");
        std::string_view line = cursor_.take_line();

        if (keyword == "kids") {
            if (!read_count(line_number, line, children))
                return false;
            kids_line = line_number;
            object.file_lines.push_back(make_slot(kKidsSlot, line));
            return true;
        }
        if (keyword == "name") {
            if (name_line != 0)
                return fail(line_number, "second name line in one object (the first is line " +
                                             std::to_string(name_line) + ")");
            name_line = line_number;
            object.name = parse_name(line);
            object.file_lines.push_back(make_slot(kNameSlot, line));
            continue;
        }
        if (keyword == "data") {
            if (data_line != 0)
                return fail(line_number, "second data line in one object (the first is line " +
                                             std::to_string(data_line) + ")");
            data_line = line_number;
            if (!read_data(line, line_number, object))
                return false;
            continue;
        }
        if (keyword == "hidden") {
            object.hidden = true;
            object.file_lines.push_back(make_slot(kHiddenSlot, line));
            continue;
        }
        object.file_lines.push_back(make_raw(line));
        std::uint64_t count = 0;
        if (keyword == "numvert") {
            if (!read_count(line_number, line, count))
                return false;
            read_rows(object, count, line_number);
        } else if (keyword == "numsurf") {
            if (!read_count(line_number, line, count) || !read_surfaces(object, count, line_number))
                return false;
        }
    }
}

// The data text is counted in bytes and may hold anything, line ends included; a line end
// follows it. A count that ends inside a line takes the line to its end; one that takes in the
// line end after the text gives it back.
bool Reader::read_data(std::string_view line, std::size_t line_number, AcObject &object) {
    std::uint64_t count = 0;
    if (!read_count(line_number, line, count))
        return false;
    std::string_view rest = cursor_.rest();
    // The line end added after a last line that had none is no byte of the file: no count reaches it.
    if (count > rest.size() - std::min(rest.size(), added_))
        return fail(line_number, "data count " + std::to_string(count) + " runs past the end of the file");
    std::size_t length = static_cast<std::size_t>(count);
    std::string_view after = rest.substr(length);
    std::size_t end_length = line_end_length(after);
    if (end_length == 0 && !after.empty()) {
        std::string_view text = rest.substr(0, length);
        std::string_view text_end = line_end_of(text);
        if (!text_end.empty()) {
            length -= text_end.size();
            end_length = text_end.size();
            warn(line_number, "data count " + std::to_string(count) +
                                  " takes in the line end after the text: the text is taken as " +
                                  plural(length, "byte", "bytes"));
        } else {
            LineCursor line_rest(after);
            std::string_view tail = line_rest.peek_line();
            std::size_t tail_end = line_end_of(tail).size();
            length += tail.size() - tail_end;
            end_length = tail_end;
            warn(line_number, "data count " + std::to_string(count) +
                                  " ends inside a line: the text is taken to the end of the line, " +
                                  plural(length, "byte", "bytes"));
        }
    }
    object.data = std::string(rest.substr(0, length));
    std::string slot = make_slot(kDataSlot, line);
    slot += kSlotSeparator;
    slot += rest.substr(length, end_length);
    object.file_lines.push_back(std::move(slot));
    cursor_.skip(length + end_length);
    return true;
}

// Vertex or reference rows; blank lines among them are kept and not counted. Rows missing before
// the next line that is no row count as not there.
void Reader::read_rows(AcObject &object, std::uint64_t count, std::size_t count_line) {
    std::size_t count_index = object.file_lines.size() - 1;
    std::uint64_t found = 0;
    while (found < count && !cursor_.at_end()) {
        std::string_view line = cursor_.peek_line();
        bool blank = is_blank(line);
        if (!blank && !is_number_row(line))
            break;
        object.file_lines.push_back(make_raw(cursor_.take_line()));
        found += blank ? 0 : 1;
    }
    if (found == count)
        return;
    std::string keyword(keyword_of(object.file_lines[count_index]));
    warn(count_line, keyword + " count " + std::to_string(count) + ", but only " +
                         plural(found, "line follows", "lines follow") + ": the rest count as not there");
    mend_count(object, count_index, found);
}

// Each surface: SURF, optional mat lines, refs K, K rows. Surfaces missing before the next line
// that is no surface count as not there, and so does one cut short by the end of the file.
bool Reader::read_surfaces(AcObject &object, std::uint64_t count, std::size_t count_line) {
    std::size_t count_index = object.file_lines.size() - 1;
    std::uint64_t found = 0;
    while (found < count) {
        while (!cursor_.at_end() && is_blank(cursor_.peek_line()))
            object.file_lines.push_back(make_raw(cursor_.take_line()));
        if (cursor_.at_end() || keyword_of(cursor_.peek_line()) != "SURF")
            break;
        std::size_t surface_start = object.file_lines.size();
        std::size_t surf_line = cursor_.line_number();
        object.file_lines.push_back(make_raw(cursor_.take_line()));
        bool complete = false;
        while (!complete) {
            if (cursor_.at_end()) {
                object.file_lines.resize(surface_start);
                break;
            }
            std::string_view keyword = keyword_of(cursor_.peek_line());
            if (keyword.empty()) {
                object.file_lines.push_back(make_raw(cursor_.take_line()));
                continue;
            }
            if (keyword != "mat" && keyword != "refs")
                return fail(surf_line, "SURF without refs (found \"" +
                                           printable(trim_right(cursor_.peek_line())) + "\")");
            std::size_t line_number = cursor_.line_number();
            std::string_view line = cursor_.take_line();
            object.file_lines.push_back(make_raw(line));
            if (keyword == "mat")
                continue;
            std::uint64_t refs = 0;
            if (!read_count(line_number, line, refs))
                return false;
            read_rows(object, refs, line_number);
            complete = true;
        }
        if (!complete)
            break;
        ++found;
    }
    if (found == count)
        return true;
    warn(count_line, "numsurf count " + std::to_string(count) + ", but only " +
                         plural(found, "surface follows", "surfaces follow") +
                         ": the rest count as not there");
    mend_count(object, count_index, found);
    return true;
}

}  // namespace

AcReadResult ac_read_text(std::string_view text, std::string_view source_name) {
    AcReadResult result;
    // Running out of memory on a huge file is an error like any other, not an exception.
    try {
        std::string_view line_end = main_line_end(text);
        // A last line without a line end is read as if it had the main one; the trailer says to
        // leave it off again.
        bool final_line_end = text.empty() || text.back() == '\n' || text.back() == '\r';
        std::string completed;
        if (!final_line_end) {
            completed.reserve(text.size() + line_end.size());
            completed.append(text).append(line_end);
        }
        Reader reader(final_line_end ? text : std::string_view(completed), source_name, line_end,
                      final_line_end ? 0 : line_end.size());
        AcFile file;
        if (!reader.read(file)) {
            result.error = reader.error();
            return result;
        }
        if (!final_line_end)
            file.trailer.emplace_back(kAcNoFinalNewline);
        result.warnings = reader.take_warnings();
        result.file = std::move(file);
    } catch (const std::bad_alloc &) {
        result.file = AcFile();
        result.warnings.clear();
        result.error = std::string(source_name) + ": not enough memory to read the file";
    }
    return result;
}

}  // namespace hostsim
