// Layer names in the root object's data text: cleaning what the user typed, finding a layer's
// name line, and writing or removing it without touching any other byte of the text.
//
// The root's data text belongs to the user as much as to us (other tools and people write in
// it), so every edit is a splice of exactly the layer's line; the rest is copied as it was.
#include "layers/layer_names.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "layers/layer_marker.h"
#include "layers/layer_node.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Cleaning

// The bytes a name may not hold as they are: each becomes a space, so a name stays one line.
bool becomes_space(char byte) {
    return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t';
}

bool is_continuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xbf;
}

// The length of the well-formed UTF-8 sequence at bytes (available of them), or 1 when none
// starts there: a byte of invalid UTF-8 stands for itself. The 3-byte form of a surrogate is
// taken as a sequence, since Tcl 8.6 writes characters beyond U+FFFF as two of them.
std::size_t sequence_length(const unsigned char *bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    std::size_t length = 1;
    unsigned char low = 0x80;  // the second byte's range, narrowed where overlong forms hide
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    if (length == 1 || available < length || bytes[1] < low || bytes[1] > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(bytes[i]))
            return 1;
    }
    return length;
}

bool is_surrogate(const unsigned char *bytes, std::size_t length, unsigned char low, unsigned char high) {
    return length == 3 && bytes[0] == 0xed && bytes[1] >= low && bytes[1] <= high;
}

// The length of the character at bytes: a sequence, or a high and a low surrogate together
// (cutting between them would leave half a character in Tcl 8.6).
std::size_t character_length(const unsigned char *bytes, std::size_t available) {
    const std::size_t first = sequence_length(bytes, available);
    if (!is_surrogate(bytes, first, 0xa0, 0xaf) || available < 6)
        return first;
    const std::size_t second = sequence_length(bytes + 3, available - 3);
    return is_surrogate(bytes + 3, second, 0xb0, 0xbf) ? 6 : first;
}

// The longest prefix of text (length bytes) that ends at a character boundary and holds at
// most limit bytes.
std::size_t cut_length(const char *text, std::size_t length, std::size_t limit) {
    if (length <= limit)
        return length;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    std::size_t kept = 0;
    for (;;) {
        const std::size_t next = character_length(bytes + kept, length - kept);
        if (kept + next > limit)
            return kept;
        kept += next;
    }
}

// Breaks every member marker in name (in place) by dropping its first slash. A dropped slash
// can join a slash before it to the rest into a new marker ("///dlayer"), hence the search
// again from the start; a name is short, and each round makes it shorter.
void break_markers(char *name) {
    while (char *marker = std::strstr(name, LAYER_MARKER))
        std::memmove(marker, marker + 1, std::strlen(marker + 1) + 1);
}

// ---------------------------------------------------------------------------------------------
// Finding name lines

// Where a name line stands in its text, as offsets into it.
struct NameLine {
    std::size_t start;       // the line's first byte (its first '/')
    std::size_t name_start;  // the name's first byte; equals name_end for an empty name
    std::size_t name_end;    // the name's end: where the line end (a '\r' too) starts
    std::size_t end;         // the '\n' that ends the line, or the text's length
};

// The offset of the '\n' that ends the line holding at, or of the text's end.
std::size_t line_end(const char *text, std::size_t at) {
    const char *newline = std::strchr(text + at, '\n');
    return newline != nullptr ? static_cast<std::size_t>(newline - text) : at + std::strlen(text + at);
}

// Whether the line starting at start is a name line of layer; fills line when it is.
bool is_name_line(const char *text, std::size_t start, int layer, NameLine &line) {
    // strncmp stops at the text's end: the prefix holds no NUL.
    if (std::strncmp(text + start, LAYER_NAME_PREFIX, LAYER_NAME_PREFIX_LENGTH) != 0)
        return false;
    const std::size_t digit = start + LAYER_NAME_PREFIX_LENGTH;
    if (text[digit] != static_cast<char>('0' + layer))
        return false;
    const std::size_t after = digit + 1;
    const std::size_t end = line_end(text, after);
    // A '\r' right before the line's end is part of the line end (CR LF files), not of the name;
    // at the text's end too, so that adding or removing a line after it does not change it.
    const std::size_t content_end = end > after && text[end - 1] == '\r' ? end - 1 : end;
    line.start = start;
    line.end = end;
    // The line ends right after the digit: an empty name.
    if (content_end == after) {
        line.name_start = after;
        line.name_end = after;
        return true;
    }
    if (text[after] != ' ')
        return false;
    line.name_start = after + 1;
    line.name_end = content_end;
    return true;
}

// The first name line of layer whose line starts at or after from (itself a line start).
bool find_name_line(const char *text, std::size_t from, int layer, NameLine &line) {
    for (std::size_t start = from;;) {
        if (is_name_line(text, start, layer, line))
            return true;
        const std::size_t end = line_end(text, start);
        if (text[end] == '\0')
            return false;
        start = end + 1;
    }
}

bool is_layer(int layer) {
    return layer >= 0 && layer < LAYER_COUNT;
}

// ---------------------------------------------------------------------------------------------
// Writing

// A run of bytes of a text being assembled.
struct Piece {
    const char *bytes;
    std::size_t length;
};

// The pieces one after the other, in a new NUL-terminated text from malloc, or null.
template <std::size_t N> char *assemble(const Piece (&pieces)[N]) {
    std::size_t total = 1;
    for (const Piece &piece : pieces) {
        if (piece.length > SIZE_MAX - total)
            return nullptr;
        total += piece.length;
    }
    auto *text = static_cast<char *>(std::malloc(total));
    if (text == nullptr)
        return nullptr;
    char *at = text;
    for (const Piece &piece : pieces) {
        if (piece.length > 0)
            std::memcpy(at, piece.bytes, piece.length);
        at += piece.length;
    }
    *at = '\0';
    return text;
}

char *copy_of(const char *text) {
    const Piece whole[] = {{text, text != nullptr ? std::strlen(text) : 0}};
    return assemble(whole);
}

// The text with layer's first name line holding name, or with a line added for it.
char *with_name_line(const char *text, int layer, const char *name, bool &changed) {
    const char digit_and_space[] = {static_cast<char>('0' + layer), ' '};
    const std::size_t name_length = std::strlen(name);
    const Piece prefix{LAYER_NAME_PREFIX, LAYER_NAME_PREFIX_LENGTH};
    const Piece digit{digit_and_space, sizeof(digit_and_space)};
    if (text == nullptr) {
        changed = true;
        const Piece pieces[] = {prefix, digit, {name, name_length}};
        return assemble(pieces);
    }
    const std::size_t length = std::strlen(text);
    NameLine line{};
    if (!find_name_line(text, 0, layer, line)) {
        changed = true;
        const Piece pieces[] = {{text, length}, {"\n", 1}, prefix, digit, {name, name_length}};
        return assemble(pieces);
    }
    // The same name on a line written the usual way gives the same bytes: nothing changes.
    changed = !(line.name_start == line.start + LAYER_NAME_PREFIX_LENGTH + 2 &&
                line.name_end - line.name_start == name_length &&
                std::memcmp(text + line.name_start, name, name_length) == 0);
    const Piece pieces[] = {{text, line.start},
                            prefix,
                            digit,
                            {name, name_length},
                            {text + line.name_end, length - line.name_end}};
    return assemble(pieces);
}

// The text without any name line of layer, each gone with the line end that went with it.
char *without_name_lines(const char *text, int layer, bool &changed) {
    const std::size_t length = std::strlen(text);
    auto *result = static_cast<char *>(std::malloc(length + 1));
    if (result == nullptr)
        return nullptr;
    std::size_t kept = 0;  // bytes of result so far: whole lines, each with its '\n'
    std::size_t copied = 0;
    NameLine line{};
    while (copied < length && find_name_line(text, copied, layer, line)) {
        std::memcpy(result + kept, text + copied, line.start - copied);
        kept += line.start - copied;
        changed = true;
        if (text[line.end] == '\n') {
            copied = line.end + 1;
            continue;
        }
        // The last line: the '\n' before it was added with it (result ends in it, if anything).
        if (kept > 0)
            --kept;
        copied = length;
    }
    std::memcpy(result + kept, text + copied, length - copied);
    result[kept + length - copied] = '\0';
    return result;
}

}  // namespace

char *clean_layer_name(const char *typed) {
    if (typed == nullptr)
        typed = "";
    std::size_t begin = 0;
    while (becomes_space(typed[begin]))
        ++begin;
    std::size_t end = begin + std::strlen(typed + begin);
    while (end > begin && becomes_space(typed[end - 1]))
        --end;
    std::size_t length = cut_length(typed + begin, end - begin, LAYER_NAME_MAX_BYTES);
    // The cut may leave a space at the end.
    while (length > 0 && becomes_space(typed[begin + length - 1]))
        --length;

    auto *name = static_cast<char *>(std::malloc(length + 1));
    if (name == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < length; ++i)
        name[i] = becomes_space(typed[begin + i]) ? ' ' : typed[begin + i];
    name[length] = '\0';
    // A dropped slash leaves "/dlayer": no space appears at either end, so the trim holds.
    break_markers(name);
    return name;
}

LayerName find_layer_name(const char *root_text, int layer) {
    NameLine line{};
    if (root_text == nullptr || !is_layer(layer) || !find_name_line(root_text, 0, layer, line))
        return LayerName{nullptr, 0};
    return LayerName{root_text + line.name_start, line.name_end - line.name_start};
}

char *with_layer_name(const char *root_text, int layer, const char *clean_name, bool *changed) {
    bool differs = false;
    char *result = nullptr;
    // Nothing to write, or no name to remove from no text: the text as it is.
    const bool nothing_to_do =
        !is_layer(layer) || clean_name == nullptr || (clean_name[0] == '\0' && root_text == nullptr);
    if (nothing_to_do)
        result = copy_of(root_text);
    else if (clean_name[0] != '\0')
        result = with_name_line(root_text, layer, clean_name, differs);
    else
        result = without_name_lines(root_text, layer, differs);
    if (changed != nullptr)
        *changed = differs;
    return result;
}
