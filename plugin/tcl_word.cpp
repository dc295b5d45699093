// Quoting a text as one Tcl word.
//
// Names come from the user and from scene files, and the plug-in hands them to the host's
// interpreter inside a command text: a name must arrive as data and never run. Backslashes
// rather than braces, because a brace-quoted word cannot hold an unbalanced brace or end in a
// backslash, and a double-quoted one still substitutes.
#include "plugin/tcl_word.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Letters and digits stand for themselves; so do bytes from 0x80 up, the parts of UTF-8
// characters. A backslash before a letter or digit would make an escape of it instead.
bool stands_for_itself(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte >= 0x80;
}

// Control bytes (newline included: a backslash before it would join lines) and DEL.
bool is_control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7f;
}

// The bytes the quoted form of byte takes.
std::size_t quoted_length(unsigned char byte) {
    if (stands_for_itself(byte))
        return 1;
    return is_control(byte) ? 4 : 2;
}

// Writes the quoted form of byte at out; returns the position after it.
char *quote(unsigned char byte, char *out) {
    if (stands_for_itself(byte)) {
        *out++ = static_cast<char>(byte);
        return out;
    }
    *out++ = '\\';
    if (!is_control(byte)) {
        *out++ = static_cast<char>(byte);
        return out;
    }
    *out++ = static_cast<char>('0' + (byte >> 6));
    *out++ = static_cast<char>('0' + ((byte >> 3) & 7));
    *out++ = static_cast<char>('0' + (byte & 7));
    return out;
}

}  // namespace

char *tcl_word_bytes(const char *bytes, std::size_t length) {
    if (bytes == nullptr && length > 0)
        return nullptr;
    const auto *from = reinterpret_cast<const unsigned char *>(bytes);
    // An empty word must still be a word, or the command would lose an argument.
    std::size_t size = length == 0 ? 3 : 1;
    for (std::size_t i = 0; i < length; ++i) {
        if (size > SIZE_MAX - 4)
            return nullptr;
        size += quoted_length(from[i]);
    }
    auto *word = static_cast<char *>(std::malloc(size));
    if (word == nullptr)
        return nullptr;
    if (length == 0) {
        std::memcpy(word, "{}", 3);
        return word;
    }
    char *out = word;
    for (std::size_t i = 0; i < length; ++i)
        out = quote(from[i], out);
    *out = '\0';
    return word;
}
