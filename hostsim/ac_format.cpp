// The .ac reader and writer. The reader walks the whole file held in memory with string_views
// (a million small objects must load in seconds), and neither side recurses: objects are kept
// flat and nesting is tracked with an explicit stack.
#include "hostsim/ac_format.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostsim {

namespace {

constexpr char kSlotMark = '\x01';
constexpr char kSlotSeparator = '\x02';

constexpr std::string_view kTypeSlot = "type";
constexpr std::string_view kNameSlot = "name";
constexpr std::string_view kDataSlot = "data";
constexpr std::string_view kHiddenSlot = "hidden";
constexpr std::string_view kKidsSlot = "kids";
constexpr std::string_view kRawSlot = "raw";

// No real count comes near this; it keeps arithmetic on counts far from overflow.
constexpr std::uint64_t kLargestCount = std::uint64_t{1} << 48;

// ---------------------------------------------------------------------------------------------
// Small text helpers shared by the reader and the writer.

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim_right(std::string_view text) {
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view trim_left(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    return text;
}

bool is_blank(std::string_view line) {
    return trim_left(line).empty();
}

bool ends_with_cr(std::string_view line) {
    return !line.empty() && line.back() == '\r';
}

// The first word of a line: keywords stand at the very start of their line.
std::string_view keyword_of(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && !is_space(line[end]))
        ++end;
    return line.substr(0, end);
}

// What follows the keyword, without the blanks around it.
std::string_view argument_of(std::string_view line) {
    return trim_right(trim_left(line.substr(keyword_of(line).size())));
}

bool is_header(std::string_view line) {
    if (line.size() < 5 || line.substr(0, 4) != "AC3D")
        return false;
    char version = line[4];
    return (version >= '0' && version <= '9') || (version >= 'a' && version <= 'f') ||
           (version >= 'A' && version <= 'F');
}

// A vertex or surface reference row starts with a number.
bool is_number_row(std::string_view line) {
    line = trim_left(line);
    if (line.empty())
        return false;
    char first = line.front();
    if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.')
        return true;
    auto starts_with_word = [&](std::string_view word) {
        if (line.size() < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = line[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    return starts_with_word("nan") || starts_with_word("inf");
}

enum class CountStatus { kOk, kNegative, kNotNumber, kTooLarge };

CountStatus parse_count(std::string_view line, std::uint64_t &count) {
    std::string_view digits = argument_of(line);
    if (digits.size() > 1 && digits.front() == '-' && digits[1] >= '0' && digits[1] <= '9')
        return CountStatus::kNegative;
    if (digits.empty())
        return CountStatus::kNotNumber;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return CountStatus::kNotNumber;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > kLargestCount)
            return CountStatus::kTooLarge;
    }
    count = value;
    return CountStatus::kOk;
}

std::optional<std::uint64_t> count_in(std::string_view line) {
    std::uint64_t count = 0;
    if (parse_count(line, count) != CountStatus::kOk)
        return std::nullopt;
    return count;
}

// The format has no escapes, so the name runs from the first double quote to the last one on
// the line; without quotes it is the rest of the line.
std::string parse_name(std::string_view line) {
    std::string_view text = argument_of(line);
    std::size_t first = text.find('"');
    if (first == std::string_view::npos)
        return std::string(text);
    std::size_t last = text.rfind('"');
    if (last == first)
        return std::string(text.substr(first + 1));
    return std::string(text.substr(first + 1, last - first - 1));
}

std::optional<int> type_of_kind(std::string_view kind) {
    if (kind == "world")
        return kAcWorld;
    if (kind == "poly")
        return kAcPoly;
    if (kind == "group")
        return kAcGroup;
    if (kind == "light")
        return kAcLight;
    return std::nullopt;
}

std::string_view kind_of_type(int type, bool is_world) {
    if (is_world)
        return "world";
    switch (type) {
    case kAcWorld:
        return "world";
    case kAcGroup:
        return "group";
    case kAcLight:
        return "light";
    default:
        return "poly";
    }
}

std::string make_slot(std::string_view slot, std::string_view original) {
    std::string line;
    line.reserve(2 + slot.size() + original.size());
    line += kSlotMark;
    line += slot;
    line += kSlotSeparator;
    line += original;
    return line;
}

// A file line kept as it is; one that happens to start like a slot is wrapped so the writer
// cannot mistake it for one.
std::string make_raw(std::string_view line) {
    if (!line.empty() && line.front() == kSlotMark)
        return make_slot(kRawSlot, line);
    return std::string(line);
}

// ---------------------------------------------------------------------------------------------
// The reader.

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

// ---------------------------------------------------------------------------------------------
// The writer.

struct Slot {
    std::string_view kind;  // empty: not a slot, the line is raw
    std::string_view original;
};

Slot slot_of(std::string_view line) {
    if (line.empty() || line.front() != kSlotMark)
        return {};
    std::size_t separator = line.find(kSlotSeparator);
    if (separator == std::string_view::npos)
        return {};
    return {line.substr(1, separator - 1), line.substr(separator + 1)};
}

class ObjectWriter {
public:
    ObjectWriter(std::string &out, bool crlf) : out_(out), crlf_(crlf) {}

    void write(const AcObject &object, std::size_t children, bool is_world);

private:
    // Ends a line we made: with "\r\n" where the line it replaces had one, or where the file
    // uses them.
    void end_line(bool crlf) {
        if (crlf)
            out_ += '\r';
        out_ += '\n';
    }
    void write_original(std::string_view line) {
        out_ += line;
        out_ += '\n';
    }
    void write_type(const AcObject &object, bool is_world, std::string_view original);
    void write_name(const AcObject &object, std::string_view original);
    void write_data(const AcObject &object, std::string_view original);

    std::string &out_;
    bool crlf_;
};

void ObjectWriter::write_type(const AcObject &object, bool is_world, std::string_view original) {
    std::string_view kind = kind_of_type(object.type, is_world);
    if (!original.empty() && keyword_of(original) == "OBJECT" && argument_of(original) == kind)
        return write_original(original);
    out_ += "OBJECT ";
    out_ += kind;
    end_line(original.empty() ? crlf_ : ends_with_cr(original));
}

// A name is one line between double quotes: quotes inside it become single quotes and line
// breaks become spaces, or the file would not read back.
void ObjectWriter::write_name(const AcObject &object, std::string_view original) {
    if (!object.name)
        return;
    if (!original.empty() && parse_name(original) == *object.name)
        return write_original(original);
    out_ += "name \"";
    for (char c : *object.name) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
        out_ += c;
    }
    out_ += '"';
    end_line(original.empty() ? crlf_ : ends_with_cr(original));
}

// `original` is the data line, the separator, and the line end that followed the text.
void ObjectWriter::write_data(const AcObject &object, std::string_view original) {
    if (!object.data)
        return;
    std::string_view data_line;
    std::string_view text_end;
    std::size_t separator = original.rfind(kSlotSeparator);
    if (separator != std::string_view::npos) {
        data_line = original.substr(0, separator);
        text_end = original.substr(separator + 1);
    }
    const std::string &text = *object.data;
    std::optional<std::uint64_t> counted = count_in(data_line);
    if (!data_line.empty() && keyword_of(data_line) == "data" && counted && *counted == text.size()) {
        write_original(data_line);
    } else {
        out_ += "data ";
        out_ += std::to_string(text.size());
        end_line(data_line.empty() ? crlf_ : ends_with_cr(data_line));
    }
    out_ += text;
    if (text_end == "\n" || text_end == "\r\n")
        out_ += text_end;
    else
        end_line(crlf_);
}

void ObjectWriter::write(const AcObject &object, std::size_t children, bool is_world) {
    bool has_type_slot = false;
    bool has_name_slot = false;
    bool has_data_slot = false;
    bool has_hidden_slot = false;
    std::string_view kids_original;
    for (const std::string &line : object.file_lines) {
        Slot slot = slot_of(line);
        has_type_slot |= slot.kind == kTypeSlot;
        has_name_slot |= slot.kind == kNameSlot;
        has_data_slot |= slot.kind == kDataSlot;
        has_hidden_slot |= slot.kind == kHiddenSlot;
        if (slot.kind == kKidsSlot)
            kids_original = slot.original;
    }
    bool name_pending = object.name && !has_name_slot;
    bool data_pending = object.data && !has_data_slot;
    auto write_pending_after_type = [&] {
        if (name_pending)
            write_name(object, {});
        name_pending = false;
        if (data_pending && !has_name_slot) {
            write_data(object, {});
            data_pending = false;
        }
    };

    if (!has_type_slot) {
        write_type(object, is_world, {});
        write_pending_after_type();
    }
    for (const std::string &line : object.file_lines) {
        Slot slot = slot_of(line);
        if (slot.kind == kTypeSlot) {
            write_type(object, is_world, slot.original);
            write_pending_after_type();
        } else if (slot.kind == kNameSlot) {
            write_name(object, slot.original);
            if (data_pending)
                write_data(object, {});
            data_pending = false;
        } else if (slot.kind == kDataSlot) {
            write_data(object, slot.original);
        } else if (slot.kind == kHiddenSlot) {
            if (object.hidden)
                write_original(slot.original);
        } else if (slot.kind == kRawSlot) {
            write_original(slot.original);
        } else if (slot.kind != kKidsSlot) {
            // A plain line (no slot), or one whose slot this writer does not know: as it was.
            write_original(line);
        }
    }
    if (object.hidden && !has_hidden_slot) {
        out_ += "hidden";
        end_line(crlf_);
    }
    std::optional<std::uint64_t> counted = count_in(kids_original);
    if (!kids_original.empty() && keyword_of(kids_original) == "kids" && counted && *counted == children)
        return write_original(kids_original);
    out_ += "kids ";
    out_ += std::to_string(children);
    end_line(kids_original.empty() ? crlf_ : ends_with_cr(kids_original));
}

// Each object's children in list order, as offsets into one array.
struct ChildIndex {
    std::vector<std::size_t> first;  // first[i] .. first[i + 1]: the children of object i
    std::vector<std::size_t> children;
};

ChildIndex index_children(const std::vector<AcObject> &objects) {
    ChildIndex index;
    index.first.assign(objects.size() + 1, 0);
    for (std::size_t i = 1; i < objects.size(); ++i)
        ++index.first[objects[i].parent + 1];
    for (std::size_t i = 0; i < objects.size(); ++i)
        index.first[i + 1] += index.first[i];
    index.children.resize(objects.size() > 0 ? objects.size() - 1 : 0);
    std::vector<std::size_t> next(index.first.begin(), index.first.end() - 1);
    for (std::size_t i = 1; i < objects.size(); ++i)
        index.children[next[objects[i].parent]++] = i;
    return index;
}

std::string check_tree(const std::vector<AcObject> &objects) {
    if (objects.empty())
        return "the scene has no world object";
    if (objects.front().parent != kAcNoParent)
        return "the world (object 0) has a parent";
    for (std::size_t i = 1; i < objects.size(); ++i) {
        if (objects[i].parent >= i)
            return "object " + std::to_string(i) + " has no parent before it in the list";
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Files.

std::string system_error(const std::string &path, const std::string &what, int error_number) {
    return path + ": " + what + ": " + std::strerror(error_number);
}

// Writes all of `text`, going on after short writes and interruptions.
bool write_all(int descriptor, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file a save lands in: the target of a symbolic link, so the link survives the rename.
std::string resolve_target(const std::string &path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

std::string write_atomically(const std::string &path, std::string_view text) {
    if (path.empty())
        return "(empty path): cannot write to a file with no name";
    std::string target = resolve_target(path);

    // The temporary sits beside the target so the rename stays inside one file system.
    static std::atomic<unsigned> attempt_counter{0};
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++attempt_counter);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0)
        return system_error(path, "cannot create a temporary file beside it", errno);

    auto give_up = [&](const std::string &what) {
        int saved = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        ::unlink(temporary.c_str());
        return system_error(path, what, saved);
    };
    // A save must not change who may read the file.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(descriptor, existing.st_mode & 07777) != 0)
        return give_up("cannot copy the permissions to the temporary file");
    if (!write_all(descriptor, text))
        return give_up("cannot write the temporary file");
    if (::fsync(descriptor) != 0)
        return give_up("cannot flush the temporary file");
    int closed = ::close(descriptor);
    descriptor = -1;
    if (closed != 0)
        return give_up("cannot close the temporary file");
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return give_up("cannot replace the file");
    return {};
}

AcReadResult read_whole_file(const std::string &path) {
    AcReadResult result;
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        result.error = system_error(path, "cannot open", errno);
        return result;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        result.error = path + ": cannot read: it is a folder";
        return result;
    }
    std::string text;
    if (status.st_size > 0)
        text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.error = system_error(path, "cannot read", errno);
            ::close(descriptor);
            return result;
        }
        if (count == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return ac_read_text(text, path);
}

AcWriteResult write_text(const AcFile &file) {
    AcWriteResult result;
    std::string problem = check_tree(file.objects);
    if (!problem.empty()) {
        result.error = problem;
        return result;
    }
    std::string &out = result.text;
    // A scene made in memory has no header yet; the file would not read back without one.
    if (file.preamble.empty() || !is_header(file.preamble.front()))
        out += "AC3Db\n";
    for (const std::string &line : file.preamble) {
        out += line;
        out += '\n';
    }

    ChildIndex index = index_children(file.objects);
    bool crlf = !file.preamble.empty() && ends_with_cr(file.preamble.front());
    ObjectWriter writer(out, crlf);
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // object, next child position
    auto enter = [&](std::size_t object) {
        std::size_t children = index.first[object + 1] - index.first[object];
        writer.write(file.objects[object], children, object == 0);
        stack.emplace_back(object, index.first[object]);
    };
    enter(0);
    while (!stack.empty()) {
        auto &[object, next] = stack.back();
        if (next == index.first[object + 1]) {
            stack.pop_back();
            continue;
        }
        std::size_t child = index.children[next++];
        enter(child);
    }

    bool final_newline = true;
    for (const std::string &line : file.trailer) {
        if (line == kAcNoFinalNewline) {
            final_newline = false;
            continue;
        }
        out += line;
        out += '\n';
    }
    if (!final_newline && !out.empty() && out.back() == '\n')
        out.pop_back();
    return result;
}

}  // namespace

const char *const kAcNoFinalNewline = "\x01no final newline";

bool operator==(const AcObject &left, const AcObject &right) {
    return left.type == right.type && left.name == right.name && left.data == right.data &&
           left.hidden == right.hidden && left.file_lines == right.file_lines && left.parent == right.parent;
}

bool operator!=(const AcObject &left, const AcObject &right) {
    return !(left == right);
}

bool operator==(const AcFile &left, const AcFile &right) {
    return left.preamble == right.preamble && left.objects == right.objects && left.trailer == right.trailer;
}

bool operator!=(const AcFile &left, const AcFile &right) {
    return !(left == right);
}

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

AcReadResult ac_read_file(const std::string &path) {
    try {
        return read_whole_file(path);
    } catch (const std::bad_alloc &) {
        AcReadResult result;
        result.error = path + ": not enough memory to read the file";
        return result;
    }
}

AcWriteResult ac_write_text(const AcFile &file) {
    try {
        return write_text(file);
    } catch (const std::bad_alloc &) {
        AcWriteResult result;
        result.error = "not enough memory to write the file";
        return result;
    }
}

std::string ac_write_file(const AcFile &file, const std::string &path) {
    AcWriteResult written = ac_write_text(file);
    if (!written.ok())
        return path + ": " + written.error;
    return write_atomically(path, written.text);
}

}  // namespace hostsim
