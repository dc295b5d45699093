// Lines of a data text, as scene files hold them, and the texts built from pieces of them.
//
// A line ends at "\n", "\r\n" or a lone "\r" (texts come from every system, old Mac exporters
// included, and a text may mix them), or at the text's end. These are the only rules of lines:
// the marker, the root text's lines and the putting back of removed lines all read lines here.
#pragma once

#include <cstddef>

// A run of bytes of a text: length bytes at bytes, not NUL-terminated.
struct Piece {
    const char *bytes;
    std::size_t length;
};

// A byte that ends a line: LF or CR (a CR LF pair is one line end; see line_end_length).
inline bool is_line_end(char byte) {
    return byte == '\n' || byte == '\r';
}

// True when a line ends at at: a line end, or the text's end.
inline bool line_ends_at(const char *text, std::size_t at) {
    return text[at] == '\0' || is_line_end(text[at]);
}

// The offset where the line holding at ends: its line end's first byte, or the text's end.
std::size_t line_end(const char *text, std::size_t at);

// The length of the line end at end (from line_end): 2 for CR LF, 1 for LF or CR, 0 at the end.
std::size_t line_end_length(const char *text, std::size_t end);

// The length of the line end that ends just before at (at > 0 and text[at - 1] a line end).
std::size_t line_end_length_before(const char *text, std::size_t at);

// The start of the line after the one holding at, or the text's length when that line is its last.
std::size_t next_line_start(const char *text, std::size_t at);

// The line end most of the text's lines end with; among those that end as many, the one that ends
// a line first; "\n" for a text with none. A line the plug-in adds takes it, so that a text keeps
// its own convention.
const char *main_line_end(const char *text);

// The line end that comes before a line added at the end of text (length bytes): the text's own,
// but "\r\n" where that is "\n" and the text ends in a lone "\r": a "\n" there would join that
// "\r" into one "\r\n", taking a line end away from the text, and taking the added line out
// again would then take the "\r" with it.
const char *added_line_end(const char *text, std::size_t length);

// The pieces one after the other, in a new NUL-terminated text from malloc; null when memory ran
// out (or the length would overflow).
char *join_pieces(const Piece *pieces, std::size_t count);
template <std::size_t N> char *join_pieces(const Piece (&pieces)[N]) {
    return join_pieces(pieces, N);
}

// A copy of text from malloc (an empty text for null), or null when memory ran out.
char *copy_text(const char *text);

// A NUL-terminated copy of length bytes at bytes, from malloc; null for null bytes or when memory
// ran out.
char *copy_bytes(const char *bytes, std::size_t length);
