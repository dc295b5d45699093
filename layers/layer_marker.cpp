// Writing and reading the layer marker in an object's data text.
//
// The marker is the persistent form of membership: it lives in the scene file with the object,
// so its format is fixed by the files users already have. Only the first marker of a text counts.
#include "layers/layer_marker.h"

#include <cstdlib>
#include <cstring>

#include "layers/text_lines.h"

namespace {

// Joins head and tail into a new NUL-terminated text from malloc, or null.
char *join(const char *head, std::size_t head_length, const char *tail, std::size_t tail_length) {
    const Piece pieces[] = {{head, head_length}, {tail, tail_length}};
    return join_pieces(pieces);
}

// The first marker in text, or null. A plain loop rather than strstr: the library's vectorised
// search reads whole blocks of 64 bytes from the text, mostly reaching into the next cache line
// (some other object's text, as a host allocates them); over a large scene that is a read from
// memory of its own for every member. A plain loop reads nothing past the text's end, and data
// texts are short.
const char *find_marker(const char *text) {
    for (const char *at = text; *at != '\0'; ++at) {
        std::size_t matched = 0;
        // Stops at the text's end too: the marker holds no NUL.
        while (matched < LAYER_MARKER_LENGTH && at[matched] == LAYER_MARKER[matched])
            ++matched;
        if (matched == LAYER_MARKER_LENGTH)
            return at;
    }
    return nullptr;
}

}  // namespace

MarkerEdit plan_marker_edit(const char *text, int layer) {
    const char digit = static_cast<char>('0' + layer);
    const char marker_with_digit[] = {'\n', '/', '/', 'd', 'l', 'a', 'y', 'e', 'r', digit};
    static_assert(sizeof(marker_with_digit) == 2 + LAYER_MARKER_LENGTH, "newline, marker, digit");

    MarkerEdit edit{MarkerEdit::kNoMemory, nullptr, false, 0, digit};
    if (const char *marker = find_marker(text)) {
        const std::size_t digit_offset = static_cast<std::size_t>(marker - text) + LAYER_MARKER_LENGTH;
        if (text[digit_offset] != '\0') {
            edit.kind = MarkerEdit::kSetDigit;
            edit.digit_offset = digit_offset;
            return edit;
        }
        // A bare marker ends the text: it only lacks its digit.
        edit.text = join(text, digit_offset, &digit, 1);
    } else {
        // No marker yet: a new line carrying it ends the text, even an empty one.
        edit.text = join(text, std::strlen(text), marker_with_digit, sizeof(marker_with_digit));
        edit.added_line = true;
    }
    if (edit.text != nullptr)
        edit.kind = MarkerEdit::kReplaceText;
    return edit;
}

int parse_marker(const char *text) {
    if (text == nullptr)
        return -1;
    const char *marker = find_marker(text);
    if (marker == nullptr || marker[LAYER_MARKER_LENGTH] == '\0')
        return -1;
    return static_cast<signed char>(marker[LAYER_MARKER_LENGTH]) - '0';
}

long marker_digit_offset(const char *text) {
    const char *marker = text != nullptr ? find_marker(text) : nullptr;
    return marker == nullptr ? -1 : static_cast<long>(marker - text) + static_cast<long>(LAYER_MARKER_LENGTH);
}

char *without_marker(const char *text) {
    const std::size_t length = std::strlen(text);
    const auto start = static_cast<std::size_t>(find_marker(text) - text);
    std::size_t end = start + LAYER_MARKER_LENGTH + 1;  // past the digit
    std::size_t from = start;
    const bool starts_line = start == 0 || is_line_end(text[start - 1]);
    if (starts_line && line_ends_at(text, end)) {
        if (start > 0 && text[start - 1] == '\n')
            from = start - 1;
        else if (start == 0)
            end += line_end_length(text, end);
    }
    return join(text, from, text + end, length - end);
}

char *with_marker_digit(const char *text, char digit) {
    const auto at = static_cast<std::size_t>(find_marker(text) - text) + LAYER_MARKER_LENGTH;
    const Piece pieces[] = {{text, at}, {&digit, 1}, {text + at, std::strlen(text + at)}};
    return join_pieces(pieces);
}
