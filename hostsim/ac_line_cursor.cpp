// Line ends of every convention, for the .ac reader.
#include "hostsim/ac_line_cursor.h"

namespace hostsim::ac_syntax {

std::string_view main_line_end(std::string_view text) {
    // Each convention with how many lines end with it and where it first ends one.
    struct Convention {
        std::string_view end;
        std::size_t count = 0;
        std::size_t first_at = 0;
    };
    Convention conventions[] = {{"\n"}, {"\r\n"}, {"\r"}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        std::size_t length = line_end_length(text.substr(i, 2));
        std::string_view end = text.substr(i, length);
        for (Convention &convention : conventions) {
            if (convention.end != end)
                continue;
            if (convention.count++ == 0)
                convention.first_at = i;
        }
        i += length - 1;
    }
    // The most lines; on a tie, the one that ends a line first (the first line's, when it is tied).
    const Convention *main = nullptr;
    for (const Convention &convention : conventions) {
        if (convention.count == 0)
            continue;
        if (main == nullptr || convention.count > main->count ||
            (convention.count == main->count && convention.first_at < main->first_at))
            main = &convention;
    }
    return main != nullptr ? main->end : "\n";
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
