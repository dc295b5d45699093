// Line ends of every convention, for the .ac reader.
#include "hostsim/ac_line_cursor.h"

namespace hostsim::ac_syntax {

std::string_view main_line_end(std::string_view text) {
    std::size_t lf = 0;
    std::size_t crlf = 0;
    std::size_t cr = 0;
    std::string_view first;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        std::size_t length = line_end_length(text.substr(i, 2));
        if (length == 0)
            continue;
        std::string_view end = text.substr(i, length);
        if (first.empty())
            first = end;
        (end == "\n" ? lf : end == "\r" ? cr : crlf) += 1;
        i += length - 1;
    }
    if (first.empty())
        return "\n";
    std::size_t first_count = first == "\n" ? lf : first == "\r" ? cr : crlf;
    if (lf > first_count)
        return "\n";
    if (crlf > first_count)
        return "\r\n";
    if (cr > first_count)
        return "\r";
    return first;
}

void LineCursor::skip(std::size_t count) {
    std::size_t end = position_ + (count < text_.size() - position_ ? count : text_.size() - position_);
    while (position_ < end) {
        std::size_t length = line_end_length(text_.substr(position_, 2));
        // A CR LF split by the end of the skip ends its line at the LF.
        if (length == 2 && position_ + 1 == end)
            length = 0;
        line_number_ += length > 0 ? 1 : 0;
        position_ += length > 0 ? length : 1;
    }
}

std::size_t LineCursor::line_length() const {
    const char *begin = text_.data() + position_;
    const char *end = text_.data() + text_.size();
    const char *c = begin;
    while (c != end && *c != '\n' && *c != '\r')
        ++c;
    if (c == end)
        return static_cast<std::size_t>(c - begin);
    if (*c == '\r' && c + 1 != end && c[1] == '\n')
        ++c;
    return static_cast<std::size_t>(c - begin) + 1;
}

}  // namespace hostsim::ac_syntax
