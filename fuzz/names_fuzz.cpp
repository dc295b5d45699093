// Fuzzes layer names: a typed name through clean_layer_name, then into a root data text through
// with_layer_name, and back out through find_layer_name.
//
// The input: its first byte picks the layer (byte % 10) and, from 250 up, a root object with no
// data text; the bytes up to the first NUL are the root's data text, the bytes after it (NULs
// dropped) the typed name. Checked, against a plain model of the text as its lines (each with its
// line end: "\n", "\r\n" or a lone "\r"; a line added takes the text's most common one):
//  - the cleaned name has no line break or tab, no space at either end, at most 100 bytes, no
//    member marker, and cleaning it again changes nothing; a valid UTF-8 text stays valid;
//  - the written text is exactly what the model gives: the layer's first name line replaced,
//    a line added, or every name line of the layer removed; no other byte changes;
//  - the changed flag says whether the text changed;
//  - reading back gives the cleaned name (none for an empty one), and every other layer's name
//    reads as before;
//  - the written line holds no member marker;
//  - writing the same name again changes nothing;
//  - removing a name that the text had no line for before restores the text;
//  - putting back the lines an empty name removed restores the text.
// Any violated property aborts with a message, as does any sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "layers/root_lines.h"
#include "tests/support/owned_text.h"
#include "tests/support/root_text_helpers.h"

namespace {

void require(bool condition, const char *what) {
    if (condition)
        return;
    std::fprintf(stderr, "names_fuzz: %s\n", what);
    std::abort();
}

// ---------------------------------------------------------------------------------------------
// The model: a text is its lines, each with the line end after it ("\n", "\r\n", a lone "\r",
// or none for the last line), so that removing a line with its line end is removing it from the
// list.

struct Line {
    std::string content;
    std::string end;
};

std::vector<Line> lines_of(const std::string &text) {
    std::vector<Line> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (byte == '\n' || byte == '\r') {
            const bool pair = byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            lines.back().end = pair ? "\r\n" : std::string(1, byte);
            if (pair)
                ++i;
            lines.emplace_back();
        } else {
            lines.back().content.push_back(byte);
        }
    }
    return lines;
}

std::string joined(const std::vector<Line> &lines) {
    std::string text;
    for (const Line &line : lines)
        text += line.content + line.end;
    return text;
}

// The line end most lines of text end with; of a tie, the one that ends a line first; "\n" when
// no line ends.
std::string main_line_end(const std::string &text) {
    std::vector<std::string> kinds;  // in the order each first ends a line
    std::vector<int> counts;
    for (const Line &line : lines_of(text)) {
        if (line.end.empty())
            continue;
        std::size_t kind = 0;
        while (kind < kinds.size() && kinds[kind] != line.end)
            ++kind;
        if (kind == kinds.size()) {
            kinds.push_back(line.end);
            counts.push_back(0);
        }
        ++counts[kind];
    }
    std::string most = "\n";
    int most_count = 0;
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        if (counts[kind] > most_count) {
            most = kinds[kind];
            most_count = counts[kind];
        }
    }
    return most;
}

std::string prefix_of(int layer) {
    return std::string("//layername") + static_cast<char>('0' + layer);
}

// Whether line is a name line of layer; its name in name when it is.
bool is_name_line(const Line &line, int layer, std::string &name) {
    const std::string prefix = prefix_of(layer);
    const std::string &content = line.content;
    if (content.compare(0, prefix.size(), prefix) != 0)
        return false;
    if (content.size() == prefix.size()) {
        name.clear();
        return true;
    }
    if (content[prefix.size()] != ' ')
        return false;
    name = content.substr(prefix.size() + 1);
    return true;
}

// The index of layer's first name line, or -1.
int first_name_line(const std::vector<Line> &lines, int layer, std::string &name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_name_line(lines[i], layer, name))
            return static_cast<int>(i);
    }
    return -1;
}

// What writing name for layer must give.
std::string expected_text(bool has_text, const std::string &text, int layer, const std::string &name) {
    const std::string line = prefix_of(layer) + " " + name;
    std::vector<Line> lines = lines_of(text);
    std::string old_name;
    if (!name.empty()) {
        if (!has_text)
            return line;
        const int at = first_name_line(lines, layer, old_name);
        if (at < 0) {
            // A "\n" after a last lone "\r" would join it: "\r\n" then.
            std::string end = main_line_end(text);
            if (end == "\n" && !text.empty() && text.back() == '\r')
                end = "\r\n";
            return text + end + line;
        }
        lines[static_cast<std::size_t>(at)].content = line;
        return joined(lines);
    }
    if (!has_text)
        return "";
    // Each of the layer's lines goes in turn, with its line end; a last line with the line end
    // before it; a line between a lone CR and an empty LF line with the CR before it, its own
    // line end ending the line before (so that the CR and the LF never meet as one CR LF).
    bool removed_any = false;
    for (std::size_t at = 0; at < lines.size();) {
        if (!is_name_line(lines[at], layer, old_name)) {
            ++at;
            continue;
        }
        removed_any = true;
        const bool last = at + 1 == lines.size();
        if (at > 0 && last) {
            lines[at - 1].end.clear();
        } else if (at > 0 && lines[at - 1].end == "\r" && lines[at + 1].content.empty() &&
                   lines[at + 1].end == "\n") {
            lines[at - 1].end = lines[at].end;
        }
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Nothing removed: even a text of one empty line stays as it was.
    return removed_any ? joined(lines) : text;
}

// A layer's name as find_layer_name reads it; has set when there is a name line.
std::string read_name(const char *text, int layer, bool &has) {
    const Piece name = find_layer_name(text, layer);
    has = name.bytes != nullptr;
    return has ? std::string(name.bytes, name.length) : std::string();
}

// ---------------------------------------------------------------------------------------------
// The cleaned name

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF),
// decoded here character by character.
bool is_valid_utf8(const std::string &text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            value = lead & 0x1fU;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            value = lead & 0x0fU;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            value = lead & 0x07U;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3fU);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

void check_clean(const std::string &typed, const std::string &name) {
    require(name.size() <= LAYER_NAME_MAX_BYTES, "a name longer than the limit");
    require(name.find_first_of("\n\r\t") == std::string::npos, "a line break or tab in a name");
    require(name.empty() || (name.front() != ' ' && name.back() != ' '), "a space at a name's end");
    require(name.find("//dlayer") == std::string::npos, "a member marker in a name");
    const Owned again(clean_layer_name(name.c_str()));
    require(again.text != nullptr && name == again.text, "cleaning a clean name changed it");
    // Slashes aside, the name is the start of the typed text, with spaces for line breaks.
    std::string spaced;
    for (const char byte : typed)
        spaced.push_back(byte == '\n' || byte == '\r' || byte == '\t' ? ' ' : byte);
    std::string bare;
    for (const char byte : name) {
        if (byte != '/')
            bare.push_back(byte);
    }
    std::string typed_bare;
    for (const char byte :
         spaced.substr(spaced.find_first_not_of(' ') == std::string::npos ? spaced.size()
                                                                          : spaced.find_first_not_of(' '))) {
        if (byte != '/')
            typed_bare.push_back(byte);
    }
    require(typed_bare.compare(0, bare.size(), bare) == 0, "a name that is not the typed text's start");
    if (is_valid_utf8(typed))
        require(is_valid_utf8(name), "a valid typed text gave an invalid name");
}

// ---------------------------------------------------------------------------------------------
// Writing

void check_write(bool has_text, const std::string &text, int layer, const std::string &name) {
    const char *root = has_text ? text.c_str() : nullptr;
    bool changed = false;
    const Owned written(with_layer_name(root, layer, name.c_str(), &changed));
    require(written.text != nullptr, "out of memory without a failing allocator");
    const std::string result = written.text;
    require(result == expected_text(has_text, text, layer, name), "the written text differs from the model");
    require(changed == (!has_text ? !name.empty() : result != text), "the changed flag is wrong");

    bool has = false;
    require(read_name(written.text, layer, has) == name && has == !name.empty(),
            "reading back does not give the name written");
    for (int other = 0; other < 10; ++other) {
        if (other == layer)
            continue;
        bool had = false;
        const std::string before = read_name(root, other, had);
        require(read_name(written.text, other, has) == before && has == had, "another layer's name changed");
    }
    // The line written is the layer's first (later ones, from the text, are as they were).
    const std::vector<Line> result_lines = lines_of(result);
    std::string line_name;
    const int line = first_name_line(result_lines, layer, line_name);
    if (line >= 0)
        require(result_lines[static_cast<std::size_t>(line)].content.find("//dlayer") == std::string::npos,
                "a member marker in the name line");

    bool changed_again = true;
    const Owned again(with_layer_name(written.text, layer, name.c_str(), &changed_again));
    require(again.text != nullptr && result == again.text && !changed_again,
            "writing the same name again changed the text");

    std::string old_name;
    if (name.empty() && has_text) {
        // What an undo of the removal does: every removed line back where it stood.
        RemovedRootLines removed;
        const Owned without(with_layer_name(root, layer, "", nullptr, &removed));
        require(without.text != nullptr && result == without.text,
                "noting the removed lines changed the text");
        const Owned back(removed.restored_into(without.text));
        require(back.text != nullptr && text == back.text,
                "putting the removed lines back did not restore the text");
    }
    if (name.empty() || (has_text && first_name_line(lines_of(text), layer, old_name) >= 0))
        return;
    const Owned removed(with_layer_name(written.text, layer, ""));
    require(removed.text != nullptr && text == removed.text, "removing the name did not restore the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const int layer = bytes[0] % 10;
    const bool has_text = bytes[0] < 250;
    std::string text;
    std::string typed;
    std::size_t at = 1;
    for (; at < size && bytes[at] != 0; ++at)
        text.push_back(static_cast<char>(bytes[at]));
    for (; at < size; ++at) {
        if (bytes[at] != 0)
            typed.push_back(static_cast<char>(bytes[at]));
    }
    if (!has_text)
        text.clear();

    const Owned name(clean_layer_name(typed.c_str()));
    require(name.text != nullptr, "out of memory without a failing allocator");
    check_clean(typed, name.text);
    check_write(has_text, text, layer, name.text);
    return 0;
}
