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
    // `line_end` ends the lines made here that replace no line of the file.
    ObjectWriter(std::string &out, std::string_view line_end) : out_(out), line_end_(line_end) {}

    void write(const AcObject &object, std::size_t children, bool is_world);
    // A kept line carries its own line end; one that has none gets the file's main one.
    void write_line(std::string_view line) {
        std::string_view end = line_end_of(line);
        put(line.substr(0, line.size() - end.size()));
        put_line_end(end.empty() ? line_end_ : end);
    }
    // Appends a line's words or a data text.
    void put(std::string_view piece) {
        // A lone CR line end followed by an LF would read as one CR LF line end and swallow the
        // LF, which lines joined from different places of a file can bring together: the CR's
        // line is ended with CR LF instead.
        if (piece.empty())
            return;
        if (ended_by_cr_ && piece.front() == '\n')
            out_ += '\n';
        ended_by_cr_ = false;
        out_ += piece;
    }
    void put_line_end(std::string_view end) {
        put(end);
        ended_by_cr_ = end == "\r";
    }

private:
    // Ends a line made here with the line end of the line it replaces, or else the file's main one.
    void end_line(std::string_view original) {
        std::string_view end = line_end_of(original);
        put_line_end(end.empty() ? line_end_ : end);
    }
    void write_type(const AcObject &object, bool is_world, std::string_view original);
    void write_name(const AcObject &object, std::string_view original);
    void write_data(const AcObject &object, std::string_view original);

    std::string &out_;
    std::string_view line_end_;
    bool ended_by_cr_ = false;  // the last thing written is a lone CR line end
};

void ObjectWriter::write_type(const AcObject &object, bool is_world, std::string_view original) {
    std::string_view kind = kind_of_type(object.type, is_world);
    if (!original.empty() && keyword_of(original) == "OBJECT" && argument_of(original) == kind)
        return write_line(original);
    put("OBJECT ");
    put(kind);
    end_line(original);
}

// A name is one line between double quotes: quotes inside it become single quotes and line
// breaks become spaces, or the file would not read back.
void ObjectWriter::write_name(const AcObject &object, std::string_view original) {
    if (!object.name)
        return;
    if (!original.empty() && parse_name(original) == *object.name)
        return write_line(original);
    std::string line = "name \"";
    for (char c : *object.name) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
        line += c;
    }
    line += '"';
    put(line);
    end_line(original);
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
        write_line(data_line);
    } else {
        put("data " + std::to_string(text.size()));
        end_line(data_line);
    }
    put(text);
    if (line_end_length(text_end) == text_end.size() && !text_end.empty())
        put_line_end(text_end);
    else
        put_line_end(line_end_);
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
                write_line(slot.original);
        } else if (slot.kind == kRawSlot) {
            write_line(slot.original);
        } else if (slot.kind != kKidsSlot) {
            // A plain line (no slot), or one whose slot this writer does not know: as it was.
            write_line(line);
        }
    }
    if (object.hidden && !has_hidden_slot) {
        put("hidden");
        put_line_end(line_end_);
    }
    std::optional<std::uint64_t> counted = count_in(kids_original);
    if (!kids_original.empty() && keyword_of(kids_original) == "kids" && counted && *counted == children)
        return write_line(kids_original);
    put("kids " + std::to_string(children));
    end_line(kids_original);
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
    std::string_view line_end = ac_main_line_end(file);
    ObjectWriter writer(out, line_end);
    // A scene made in memory has no header yet; the file would not read back without one.
    if (file.preamble.empty() || !is_header(file.preamble.front()))
        writer.write_line("AC3Db");
    for (const std::string &line : file.preamble)
        writer.write_line(line);

    ChildIndex index = index_children(file.objects);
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

    bool final_line_end = true;
    for (const std::string &line : file.trailer) {
        if (line == kAcNoFinalNewline)
            final_line_end = false;
        else if (line.empty() || line.front() != kSlotMark)
            writer.write_line(line);
    }
    std::string_view written(out);
    if (!final_line_end && written.size() >= line_end.size() &&
        written.substr(written.size() - line_end.size()) == line_end)
        out.resize(out.size() - line_end.size());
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
