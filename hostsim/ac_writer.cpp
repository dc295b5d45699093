// The .ac writer: each object's kept lines, with its slot lines filled from its current state.
// It does not recurse: the tree is walked with an explicit stack.
#include <new>
#include <utility>

#include "hostsim/ac_format.h"
#include "hostsim/ac_syntax.h"

namespace hostsim {

namespace {

using namespace ac_syntax;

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

AcWriteResult ac_write_text(const AcFile &file) {
    try {
        return write_text(file);
    } catch (const std::bad_alloc &) {
        AcWriteResult result;
        result.error = "not enough memory to write the file";
        return result;
    }
}

}  // namespace hostsim
