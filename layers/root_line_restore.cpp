// Putting removed lines back.
#include "layers/root_line_restore.h"

#include <cstdlib>
#include <cstring>

namespace {

// FNV-1a over length bytes of text: what a removal left, to know it again.
std::uint64_t text_hash(const char *text, std::size_t length) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t at = 0; at < length; ++at) {
        hash ^= static_cast<unsigned char>(text[at]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// A line of a text: its first byte, and where its line end starts (or the text ends).
struct Span {
    std::size_t start;
    std::size_t end;
};

bool reads_as(const char *text, const Span &span, const char *bytes, std::size_t length) {
    return span.end - span.start == length && std::memcmp(text + span.start, bytes, length) == 0;
}

// The lines of text, from malloc (*count of them, at least one: a text ending in a line end ends
// with an empty line), or null when memory ran out.
Span *lines_of(const char *text, std::size_t *count) {
    std::size_t lines = 1;
    for (std::size_t at = 0; text[at] != '\0'; at = next_line_start(text, at)) {
        const std::size_t end = line_end(text, at);
        if (text[end] == '\0')
            break;
        ++lines;
    }
    auto *spans = static_cast<Span *>(std::malloc(lines * sizeof(Span)));
    if (spans == nullptr)
        return nullptr;
    std::size_t start = 0;
    for (std::size_t index = 0; index < lines; ++index) {
        spans[index] = Span{start, line_end(text, start)};
        start = next_line_start(text, start);
    }
    *count = lines;
    return spans;
}

}  // namespace

RemovedRootLines::~RemovedRootLines() {
    std::free(lines_);
    std::free(bytes_);
}

bool RemovedRootLines::add(const Taken &taken) {
    void *lines = std::realloc(lines_, (count_ + 1) * sizeof(Line));
    if (lines == nullptr)
        return false;
    lines_ = static_cast<Line *>(lines);
    const std::size_t length = taken.first.length + taken.second.length;
    const std::size_t more = length + taken.before.length + taken.after.length;
    void *grown = std::realloc(bytes_, size_ + more + 1);
    if (grown == nullptr)
        return false;
    bytes_ = static_cast<char *>(grown);
    char *at = bytes_ + size_;
    const Piece pieces[] = {taken.first, taken.second, taken.before, taken.after};
    for (const Piece &piece : pieces) {
        if (piece.length > 0)
            std::memcpy(at, piece.bytes, piece.length);
        at += piece.length;
    }
    lines_[count_++] = Line{taken.line,
                            taken.at,
                            size_,
                            length,
                            taken.before.length,
                            taken.after.length,
                            taken.before_end,
                            taken.before.bytes != nullptr,
                            taken.after.bytes != nullptr,
                            taken.line_end_before};
    size_ += more;
    return true;
}

void RemovedRootLines::note_result(const char *text) {
    result_length_ = std::strlen(text);
    result_hash_ = text_hash(text, result_length_);
}

char *RemovedRootLines::restored_into(const char *text) const {
    const std::size_t text_length = std::strlen(text);
    if (count_ > 0 && text_length == result_length_ && text_hash(text, text_length) == result_hash_)
        return restored_where_taken(text);
    return restored_into_edited(text);
}

char *RemovedRootLines::restored_where_taken(const char *text) const {
    char *result = copy_text(text);
    for (std::size_t at = count_; at > 0 && result != nullptr; --at) {
        const Line &gone = lines_[at - 1];
        const std::size_t length = std::strlen(result);
        const std::size_t position = gone.at < length ? gone.at : length;
        const Piece pieces[] = {
            {result, position}, {bytes_ + gone.offset, gone.length}, {result + position, length - position}};
        char *restored = join_pieces(pieces);
        std::free(result);
        result = restored;
    }
    return result;
}

char *RemovedRootLines::restored_into_edited(const char *text) const {
    char *result = copy_text(text);
    // Last removed, first back: each goes into the text as it read when that line went.
    for (std::size_t at = count_; at > 0 && result != nullptr; --at) {
        const Line &gone = lines_[at - 1];
        const char *bytes = bytes_ + gone.offset;
        const char *before = bytes + gone.length;
        const char *after = before + gone.before_length;
        // The line alone, and the line end that went with it (before or after it).
        Piece line{bytes, gone.length};
        Piece its_end{"", 0};
        if (gone.line_end_before) {
            its_end.length = 0;
            while (its_end.length < line.length && is_line_end(line.bytes[its_end.length]))
                ++its_end.length;
            its_end.bytes = line.bytes;
            line = Piece{line.bytes + its_end.length, line.length - its_end.length};
        } else {
            while (line.length > 0 && is_line_end(line.bytes[line.length - 1]))
                --line.length;
            its_end = Piece{line.bytes + line.length, gone.length - line.length};
        }
        const std::size_t length = std::strlen(result);
        if (!gone.has_before && !gone.has_after) {
            // The text's only line goes back as a line is added: at the end, on a line of its own.
            const bool own_line = length == 0 || is_line_end(result[length - 1]);
            const char *separator = own_line ? "" : added_line_end(result, length);
            const Piece pieces[] = {{result, length}, {separator, std::strlen(separator)}, line};
            char *restored = join_pieces(pieces);
            std::free(result);
            result = restored;
            continue;
        }
        std::size_t lines = 0;
        Span *spans = lines_of(result, &lines);
        if (spans == nullptr) {
            std::free(result);
            return nullptr;
        }
        // The boundary it goes back at: b stands between lines b - 1 and b, 0 before the first,
        // lines after the last. Where its two neighbours read as they did, in their order; else
        // beside one of them; the nearest its old line number of equals; else at that number.
        std::size_t boundary = gone.line < lines ? gone.line : lines;
        int best = 0;
        std::size_t best_distance = 0;
        for (std::size_t b = 0; b <= lines; ++b) {
            const bool before_reads =
                b == 0 ? !gone.has_before
                       : gone.has_before && reads_as(result, spans[b - 1], before, gone.before_length);
            const bool after_reads =
                b == lines ? !gone.has_after
                           : gone.has_after && reads_as(result, spans[b], after, gone.after_length);
            const int score = (before_reads ? 1 : 0) + (after_reads ? 1 : 0);
            const std::size_t distance = b > gone.line ? b - gone.line : gone.line - b;
            if (score > best || (score == best && score > 0 && distance < best_distance)) {
                best = score;
                best_distance = distance;
                boundary = b;
            }
        }
        // Before the line after the boundary, with the line's own line end after it; or, for a
        // last line (and past the text's last line), after the line before the boundary, with the
        // line end before it.
        const bool at_line_start = boundary < lines && (!gone.line_end_before || boundary == 0);
        const std::size_t position = at_line_start ? spans[boundary].start : spans[boundary - 1].end;
        std::free(spans);
        Piece end = its_end;
        // A lone CR never meets a LF: the two would read as one line end, and a line would go.
        const char byte_before = position > 0 ? result[position - 1] : '\0';
        const char byte_after = result[position];
        if (end.length == 1 && ((!at_line_start && end.bytes[0] == '\n' && byte_before == '\r') ||
                                (at_line_start && end.bytes[0] == '\r' && byte_after == '\n')))
            end = Piece{"\r\n", 2};
        const Piece first = at_line_start ? line : end;
        const Piece second = at_line_start ? end : line;
        const Piece pieces[] = {{result, position}, first, second, {result + position, length - position}};
        char *restored = join_pieces(pieces);
        std::free(result);
        result = restored;
    }
    return result;
}
