// Lines of a data text, and texts joined from pieces.
#include "layers/text_lines.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Steps one byte at a time until a line end or the NUL; for "ab\r\ncd" from 0 it returns 2.
std::size_t line_end(const char *text, std::size_t at) {
    while (!line_ends_at(text, at))
        ++at;
    return at;
}

std::size_t line_end_length(const char *text, std::size_t end) {
    // text[end + 1] is read only after text[end] is '\r', so the read never passes the NUL.
    if (text[end] == '\r' && text[end + 1] == '\n')
        return 2;
    return is_line_end(text[end]) ? 1 : 0;
}

std::size_t line_end_length_before(const char *text, std::size_t at) {
    // The at >= 2 test keeps text[at - 2] inside the text; at 1 the answer is 1.
    return at >= 2 && text[at - 1] == '\n' && text[at - 2] == '\r' ? 2 : 1;
}

std::size_t next_line_start(const char *text, std::size_t at) {
    const std::size_t end = line_end(text, at);
    return end + line_end_length(text, end);
}

const char *main_line_end(const char *text) {
    const char *const kinds[] = {"\n", "\r\n", "\r"};
    std::size_t counts[] = {0, 0, 0};
    std::size_t firsts[] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
    for (std::size_t at = 0; text[at] != '\0'; ++at) {
        if (!is_line_end(text[at]))
            continue;
        // The kinds are 0 for LF, 1 for CR LF and 2 for a lone CR.
        const std::size_t kind = text[at] == '\n' ? 0 : text[at + 1] == '\n' ? 1 : 2;
        if (counts[kind]++ == 0)
            firsts[kind] = at;
        // Steps past the LF of a CR LF, so that LF is not counted again as a kind 0.
        at += kind == 1 ? 1 : 0;
    }
    std::size_t best = 0;
    for (std::size_t kind = 1; kind < 3; ++kind) {
        // Ties go to the earlier first end: "a\r\nb\nc" gives "\r\n". With no ends, all counts tie
        // at firsts SIZE_MAX, so "\n" stays.
        if (counts[kind] > counts[best] || (counts[kind] == counts[best] && firsts[kind] < firsts[best]))
            best = kind;
    }
    return kinds[best];
}

const char *added_line_end(const char *text, std::size_t length) {
    const char *end = main_line_end(text);
    if (end[0] == '\n' && length > 0 && text[length - 1] == '\r')
        return "\r\n";
    return end;
}

char *join_pieces(const Piece *pieces, std::size_t count) {
    // Starts at 1 for the NUL, and each length is checked against the room left before it is
    // added.
    std::size_t total = 1;
    for (std::size_t at = 0; at < count; ++at) {
        if (pieces[at].length > SIZE_MAX - total)
            return nullptr;
        total += pieces[at].length;
    }
    auto *text = static_cast<char *>(std::malloc(total));
    if (text == nullptr)
        return nullptr;
    char *end = text;
    for (std::size_t at = 0; at < count; ++at) {
        // Empty pieces skip memcpy, so a null bytes with length 0 is never copied from.
        if (pieces[at].length > 0)
            std::memcpy(end, pieces[at].bytes, pieces[at].length);
        end += pieces[at].length;
    }
    *end = '\0';
    return text;
}

char *copy_text(const char *text) {
    const Piece whole[] = {{text, text != nullptr ? std::strlen(text) : 0}};
    return join_pieces(whole);
}

char *copy_bytes(const char *bytes, std::size_t length) {
    if (bytes == nullptr)
        return nullptr;
    const Piece whole[] = {{bytes, length}};
    return join_pieces(whole);
}
