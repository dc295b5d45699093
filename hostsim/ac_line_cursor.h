// Walking the text of an .ac file line by line, for the reader. Every line end convention is
// one: LF, CR LF and a lone CR each end a line, in any mix. Lines are handed out with their own
// line end, so that whoever keeps them writes them back as they were.
#pragma once

#include <cstddef>
#include <string_view>

#include "hostsim/ac_syntax.h"

namespace hostsim::ac_syntax {

// The line end most of the file's lines end with; on a tie, the one that ends a line first (so the
// first line's, when it is among the tied). "\n" for a text with no line end at all.
std::string_view main_line_end(std::string_view text);

// Borrows the text for its own lifetime.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    bool at_end() const { return position_ >= text_.size(); }
    // The number of the line that starts at the current position, counted from 1.
    std::size_t line_number() const { return line_number_; }
    // Everything from the current position on.
    std::string_view rest() const { return text_.substr(position_); }

    // The next line with its line end (none for a last line that has none).
    std::string_view peek_line() const { return text_.substr(position_, line_length()); }

    std::string_view take_line() {
        std::string_view line = peek_line();
        position_ += line.size();
        ++line_number_;
        return line;
    }

    // Moves on by `count` bytes (at most what is left), counting the lines they end.
    void skip(std::size_t count);

private:
    std::size_t line_length() const;

    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t line_number_ = 1;
};

}  // namespace hostsim::ac_syntax
