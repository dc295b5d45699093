// The .ac reader. It walks the whole file held in memory with string_views (a million small
// objects must load in seconds) and does not recurse: objects are kept flat and nesting is
// tracked with an explicit stack.
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "hostsim/ac_format.h"
#include "hostsim/ac_syntax.h"

namespace hostsim {

namespace {

using namespace ac_syntax;

// Walks the file line by line, and byte by byte through data texts, keeping the line number.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    bool at_end() const { return position_ >= text_.size(); }
    std::size_t line_number() const { return line_number_; }

    std::string_view peek_line() const {
        std::size_t end = line_end();
        return text_.substr(position_, end - position_);
    }

    std::string_view take_line() {
        std::size_t end = line_end();
        std::string_view line = text_.substr(position_, end - position_);
        position_ = end < text_.size() ? end + 1 : end;
        ++line_number_;
        return line;
    }

    // Takes exactly `count` bytes, or nothing when fewer are left.
    bool take_bytes(std::uint64_t count, std::string_view &bytes) {
        if (count > text_.size() - position_)
            return false;
        bytes = text_.substr(position_, static_cast<std::size_t>(count));
        position_ += bytes.size();
        for (char c : bytes)
            line_number_ += c == '\n' ? 1 : 0;
        return true;
    }

    // Takes the line end right here ("\n" or "\r\n"); false when something else follows.
    bool take_line_end(std::string_view &line_end_text) {
        std::string_view rest = text_.substr(position_);
        if (rest.substr(0, 1) == "\n" || rest.substr(0, 2) == "\r\n") {
            line_end_text = rest.front() == '\n' ? rest.substr(0, 1) : rest.substr(0, 2);
            position_ += line_end_text.size();
            ++line_number_;
            return true;
        }
        return false;
    }

private:
    std::size_t line_end() const {
        const void *found = std::memchr(text_.data() + position_, '\n', text_.size() - position_);
        if (found == nullptr)
            return text_.size();
        return static_cast<std::size_t>(static_cast<const char *>(found) - text_.data());
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t line_number_ = 1;  // of the line that starts at position_
};

// An object whose children are still being read.
struct OpenObject {
    std::size_t index;
    std::uint64_t children_left;
    std::uint64_t children_counted;
    std::size_t kids_line;
};

class Reader {
public:
    Reader(std::string_view text, std::string_view source) : cursor_(text), source_(source) {}

    // Fills `file` completely or reports the first fault in `error`.
    bool read(AcFile &file);
    const std::string &error() const { return error_; }

private:
    bool fail(std::size_t line, const std::string &reason) {
        error_ = std::string(source_) + ":" + std::to_string(line) + ": " + reason;
        return false;
    }
    bool fail_count(std::size_t line, std::string_view keyword, CountStatus status, std::string_view text);
    bool read_count(std::size_t line_number, std::string_view line, std::uint64_t &count);
    bool read_object(std::string_view object_line, std::size_t object_line_number, AcObject &object,
                     std::uint64_t &children, std::size_t &kids_line);
    bool read_data(std::string_view line, std::size_t line_number, AcObject &object);
    bool read_rows(AcObject &object, std::uint64_t count, std::string_view keyword, std::size_t count_line);
    bool read_surfaces(AcObject &object, std::uint64_t count, std::size_t count_line);
    bool read_children(AcFile &file, std::vector<OpenObject> &open);

    LineCursor cursor_;
    std::string_view source_;
    std::string error_;
};

bool Reader::fail_count(std::size_t line, std::string_view keyword, CountStatus status,
                        std::string_view text) {
    std::string name(keyword);
    std::string argument(argument_of(text));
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

bool Reader::read(AcFile &file) {
    if (cursor_.at_end())
        return fail(1, "empty file");
    std::string_view header = cursor_.take_line();
    if (!is_header(header))
        return fail(1, "expected AC3D header (\"AC3D\" and a version digit)");
    file.preamble.emplace_back(header);

    // Everything up to the world is kept as it is: materials and whatever else a newer host
    // writes there.
    for (;;) {
        if (cursor_.at_end())
            return fail(cursor_.line_number(), "no OBJECT world in the file");
        if (keyword_of(cursor_.peek_line()) == "OBJECT")
            break;
        file.preamble.emplace_back(cursor_.take_line());
    }
    std::size_t world_line_number = cursor_.line_number();
    std::string_view world_line = cursor_.take_line();
    if (argument_of(world_line) != "world")
        return fail(world_line_number, "the first object must be the world, found \"" +
                                           std::string(trim_right(world_line)) + "\"");

    file.objects.emplace_back();
    std::uint64_t children = 0;
    std::size_t kids_line = 0;
    if (!read_object(world_line, world_line_number, file.objects.back(), children, kids_line))
        return false;
    std::vector<OpenObject> open;
    open.push_back({0, children, children, kids_line});
    if (!read_children(file, open))
        return false;

    while (!cursor_.at_end()) {
        std::size_t line_number = cursor_.line_number();
        std::string_view line = cursor_.take_line();
        if (!is_blank(line))
            return fail(line_number,
                        "unexpected text after the world: \"" + std::string(trim_right(line)) + "\"");
        file.trailer.emplace_back(line);
    }
    return true;
}

// Reads the objects below the world, depth first, without recursion.
bool Reader::read_children(AcFile &file, std::vector<OpenObject> &open) {
    while (!open.empty()) {
        OpenObject &parent = open.back();
        if (parent.children_left == 0) {
            open.pop_back();
            continue;
        }
        --parent.children_left;
        std::size_t parent_index = parent.index;
        std::size_t parent_kids_line = parent.kids_line;
        std::uint64_t parent_children = parent.children_counted;

        // Blank lines between objects belong to the object that follows them.
        AcObject child;
        child.parent = parent_index;
        while (!cursor_.at_end() && is_blank(cursor_.peek_line()))
            child.file_lines.emplace_back(cursor_.take_line());
        if (cursor_.at_end())
            return fail(parent_kids_line,
                        "kids count " + std::to_string(parent_children) + " larger than what follows");
        std::size_t object_line_number = cursor_.line_number();
        std::string_view object_line = cursor_.take_line();
        if (keyword_of(object_line) != "OBJECT")
            return fail(object_line_number, "expected OBJECT for a child counted by the kids line " +
                                                std::to_string(parent_kids_line) + ", found \"" +
                                                std::string(trim_right(object_line)) + "\"");

        std::uint64_t children = 0;
        std::size_t kids_line = 0;
        if (!read_object(object_line, object_line_number, child, children, kids_line))
            return false;
        file.objects.push_back(std::move(child));
        if (children > 0)
            open.push_back({file.objects.size() - 1, children, children, kids_line});
    }
    return true;
}

// Reads one object from its OBJECT line up to and including its kids line.
bool Reader::read_object(std::string_view object_line, std::size_t object_line_number, AcObject &object,
                         std::uint64_t &children, std::size_t &kids_line) {
    std::string_view kind = argument_of(object_line);
    std::optional<int> type = type_of_kind(kind);
    if (!type)
        return fail(object_line_number, "unknown object kind \"" + std::string(kind) + "\"");
    object.type = *type;
    object.file_lines.push_back(make_slot(kTypeSlot, object_line));

    std::size_t name_line = 0;
    std::size_t data_line = 0;
    for (;;) {
        if (cursor_.at_end())
            return fail(object_line_number, "missing kids: the object ends without a kids line");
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
            if (!read_count(line_number, line, count) || !read_rows(object, count, keyword, line_number))
                return false;
        } else if (keyword == "numsurf") {
            if (!read_count(line_number, line, count) || !read_surfaces(object, count, line_number))
                return false;
        }
    }
}

// The data text is counted in bytes and may hold anything, line ends included.
bool Reader::read_data(std::string_view line, std::size_t line_number, AcObject &object) {
    std::uint64_t count = 0;
    if (!read_count(line_number, line, count))
        return false;
    std::string_view text;
    if (!cursor_.take_bytes(count, text))
        return fail(line_number, "data count " + std::to_string(count) + " runs past the end of the file");
    std::string_view line_end;
    if (!cursor_.at_end() && !cursor_.take_line_end(line_end))
        return fail(line_number,
                    "the data text of " + std::to_string(count) + " bytes is not followed by a line end");
    object.data = std::string(text);
    std::string slot = make_slot(kDataSlot, line);
    slot += kSlotSeparator;
    slot += line_end;
    object.file_lines.push_back(std::move(slot));
    return true;
}

bool Reader::read_rows(AcObject &object, std::uint64_t count, std::string_view keyword,
                       std::size_t count_line) {
    for (std::uint64_t row = 0; row < count; ++row) {
        if (cursor_.at_end() || !is_number_row(cursor_.peek_line()))
            return fail(count_line, std::string(keyword) + " count " + std::to_string(count) +
                                        " larger than what follows");
        object.file_lines.push_back(make_raw(cursor_.take_line()));
    }
    return true;
}

// Each surface: SURF, optional mat lines, refs K, K rows.
bool Reader::read_surfaces(AcObject &object, std::uint64_t count, std::size_t count_line) {
    for (std::uint64_t surface = 0; surface < count; ++surface) {
        if (cursor_.at_end() || keyword_of(cursor_.peek_line()) != "SURF")
            return fail(count_line, "numsurf count " + std::to_string(count) + " larger than what follows");
        std::size_t surf_line = cursor_.line_number();
        object.file_lines.push_back(make_raw(cursor_.take_line()));
        for (;;) {
            if (cursor_.at_end())
                return fail(surf_line, "SURF without refs");
            std::string_view keyword = keyword_of(cursor_.peek_line());
            if (keyword != "mat" && keyword != "refs")
                return fail(surf_line, "SURF without refs (found \"" +
                                           std::string(trim_right(cursor_.peek_line())) + "\")");
            std::size_t line_number = cursor_.line_number();
            std::string_view line = cursor_.take_line();
            object.file_lines.push_back(make_raw(line));
            if (keyword == "mat")
                continue;
            std::uint64_t refs = 0;
            if (!read_count(line_number, line, refs) || !read_rows(object, refs, keyword, line_number))
                return false;
            break;
        }
    }
    return true;
}

}  // namespace

AcReadResult ac_read_text(std::string_view text, std::string_view source_name) {
    AcReadResult result;
    // Running out of memory on a huge file is an error like any other, not an exception.
    try {
        Reader reader(text, source_name);
        AcFile file;
        if (!reader.read(file)) {
            result.error = reader.error();
            return result;
        }
        if (!text.empty() && text.back() != '\n')
            file.trailer.emplace_back(kAcNoFinalNewline);
        result.file = std::move(file);
    } catch (const std::bad_alloc &) {
        result.file = AcFile();
        result.error = std::string(source_name) + ": not enough memory to read the file";
    }
    return result;
}

}  // namespace hostsim
