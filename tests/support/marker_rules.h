// The marker rules written out plainly, for tests to compare the plug-in's
// writer against.
#pragma once

#include <string>

namespace marker_rules {

// What a data text (has_data false: none at all) becomes when layer (0..9) is
// written into it: the first "//dlayer" with a character after it gets that
// character replaced; a text ending right after its first "//dlayer" gets the
// digit appended; a text without one gets "\n//dlayer" and the digit appended;
// no data text at all becomes the bare marker.
inline std::string written(bool has_data, const std::string &text, int layer) {
    const char digit = static_cast<char>('0' + layer);
    if (!has_data)
        return std::string("//dlayer") + digit;
    const std::size_t marker = text.find("//dlayer");
    if (marker == std::string::npos)
        return text + "\n//dlayer" + digit;
    if (marker + 8 == text.size())
        return text + digit;
    std::string result = text;
    result[marker + 8] = digit;
    return result;
}

// The layer a data text records: the character after its first "//dlayer" minus
// '0', as a signed char; -1 when there is no text, no marker or nothing after
// it.
inline int read(bool has_data, const std::string &text) {
    if (!has_data)
        return -1;
    const std::size_t marker = text.find("//dlayer");
    if (marker == std::string::npos || marker + 8 >= text.size())
        return -1;
    return static_cast<signed char>(text[marker + 8]) - '0';
}

// The text (which holds a marker with a character after it) with its first "//dlayer" and the
// character after it taken away, and with them the line end that went with them, when they make a
// line of their own: the "\n" before them, or, at the text's start, the line end after them (LF,
// CR LF or CR). Among other bytes of a line they go alone.
inline std::string without_marker(const std::string &text) {
    const std::size_t marker = text.find("//dlayer");
    std::size_t from = marker;
    std::size_t to = marker + 9;
    const bool starts_line = marker == 0 || text[marker - 1] == '\n' || text[marker - 1] == '\r';
    const bool ends_line = to == text.size() || text[to] == '\n' || text[to] == '\r';
    if (starts_line && ends_line) {
        if (marker > 0 && text[marker - 1] == '\n')
            from = marker - 1;
        else if (marker == 0 && to < text.size())
            to += text.compare(to, 2, "\r\n") == 0 ? 2 : 1;
    }
    return text.substr(0, from) + text.substr(to);
}

}  // namespace marker_rules
