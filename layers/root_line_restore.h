// Putting lines taken out of a data text back where they stood, in the text as it is by then.
//
// A step that takes a line out of the root's data text notes what it took and where: the line
// before it and the line after it, as they read then, its line's number, and its byte offset.
// Its undo puts the line back:
//  - into the text the removal left, unchanged since, at the byte offset it was taken from, so
//    that the text is the one it was made from, byte for byte;
//  - into a text edited since, between the two lines that read as its neighbours did, in that
//    order; where no such pair stands, beside the one neighbour that does (of several such
//    places, the one nearest its old line number); where none does, at its old line number. A
//    line that was the text's only line goes back as an added line goes: at the text's end;
//  - always on a line of its own: every byte of the text stays, in order, and no line is joined
//    to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layers/text_lines.h"

class RemovedRootLines {
public:
    RemovedRootLines() = default;
    ~RemovedRootLines();
    RemovedRootLines(const RemovedRootLines &) = delete;
    RemovedRootLines &operator=(const RemovedRootLines &) = delete;

    // What one removal took out of a text, as the text read then (the lines noted before already
    // gone).
    struct Taken {
        Piece first;  // the bytes taken, in two parts (either may be empty)
        Piece second;
        Piece before;            // the line before, without its line end; null bytes: none (the first line)
        std::size_t before_end;  // the length of the line end after the line before
        Piece after;             // the line after, without its line end; null bytes: none (the last line)
        std::size_t line;        // its line's number, from 0
        bool line_end_before;    // the bytes are a last line and the line end before it
        std::size_t at;          // the byte offset it was taken out at, in the text it left
    };
    // Notes one; false when memory ran out.
    bool add(const Taken &taken);
    // Notes the text the removal left (not null), to know it again.
    void note_result(const char *text);
    std::size_t size() const { return count_; }
    // Forgets every noted line (keeps the memory).
    void clear() {
        count_ = 0;
        size_ = 0;
    }

    // text (not null) with every noted line put back, the last noted first (see above). A new
    // text from malloc, or null when memory ran out.
    char *restored_into(const char *text) const;

private:
    char *restored_where_taken(const char *text) const;
    char *restored_into_edited(const char *text) const;

    struct Line {
        std::size_t line;
        std::size_t at;
        std::size_t offset;  // into bytes_: the removed bytes, the line before, the line after
        std::size_t length;
        std::size_t before_length;
        std::size_t after_length;
        std::size_t before_end;
        bool has_before;
        bool has_after;
        bool line_end_before;
    };
    Line *lines_ = nullptr;  // from malloc
    std::size_t count_ = 0;
    char *bytes_ = nullptr;  // from malloc
    std::size_t size_ = 0;
    std::size_t result_length_ = 0;  // the text the removal left: its length and hash
    std::uint64_t result_hash_ = 0;
};
