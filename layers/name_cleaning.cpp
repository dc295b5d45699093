// Cleaning and cutting names.
#include "layers/name_cleaning.h"

#include <cstdlib>
#include <cstring>

#include "layers/layer_marker.h"
#include "layers/text_lines.h"

namespace {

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
std::size_t break_markers(char *name, std::size_t length) {
    while (char *marker = std::strstr(name, LAYER_MARKER)) {
        std::memmove(marker, marker + 1, std::strlen(marker + 1) + 1);
        --length;
    }
    return length;
}

}  // namespace

void clean_name_into(const char *typed, std::size_t typed_length, CleanName &name) {
    if (typed == nullptr)
        typed_length = 0;
    // A NUL ends the name, as it ends a typed one.
    const auto *nul =
        typed_length > 0 ? static_cast<const char *>(std::memchr(typed, '\0', typed_length)) : nullptr;
    if (nul != nullptr)
        typed_length = static_cast<std::size_t>(nul - typed);
    std::size_t begin = 0;
    while (begin < typed_length && becomes_space(typed[begin]))
        ++begin;
    std::size_t end = typed_length;
    while (end > begin && becomes_space(typed[end - 1]))
        --end;
    std::size_t length = cut_length(typed + begin, end - begin, LAYER_NAME_MAX_BYTES);
    // The cut may leave a space at the end.
    while (length > 0 && becomes_space(typed[begin + length - 1]))
        --length;
    for (std::size_t i = 0; i < length; ++i)
        name.text[i] = becomes_space(typed[begin + i]) ? ' ' : typed[begin + i];
    name.text[length] = '\0';
    // A dropped slash leaves "/dlayer": no space appears at either end, so the trim holds.
    name.length = break_markers(name.text, length);
}

bool cleans_to(const char *bytes, std::size_t length, const char *clean) {
    CleanName name;
    clean_name_into(bytes, length, name);
    return std::strcmp(name.text, clean) == 0;
}

char *clean_layer_name(const char *typed) {
    return clean_layer_name_bytes(typed, typed != nullptr ? std::strlen(typed) : 0);
}

char *clean_layer_name_bytes(const char *typed, std::size_t length) {
    CleanName name;
    clean_name_into(typed, length, name);
    return copy_bytes(name.text, name.length);
}
