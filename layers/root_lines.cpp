// Reading and editing the plug-in's lines of the root's data text.
#include "layers/root_lines.h"

#include <cstdlib>
#include <cstring>

namespace {

// Where the bytes after prefix (length bytes) start, when the text at start holds it; 0 when it
// does not (where they start is never 0: the prefix comes first).
std::size_t after_prefix(const char *text, std::size_t start, const char *prefix, std::size_t length) {
    // strncmp stops at the text's end: the prefix holds no NUL.
    return std::strncmp(text + start, prefix, length) == 0 ? start + length : 0;
}

// The layer of the digit at at, or -1.
int digit_at(const char *text, std::size_t at) {
    return text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1;
}

// count characters from at, each one of allowed (which holds no NUL); false at the first that is
// not, so that the text's end stops the check.
bool all_of(const char *text, std::size_t at, std::size_t count, const char *allowed) {
    for (std::size_t i = 0; i < count; ++i) {
        if (text[at + i] == '\0' || std::strchr(allowed, text[at + i]) == nullptr)
            return false;
    }
    return true;
}

bool read_name_line(const char *text, RootLine &line) {
    const std::size_t after = after_prefix(text, line.start, LAYER_NAME_PREFIX, LAYER_NAME_PREFIX_LENGTH);
    const int layer = after != 0 ? digit_at(text, after) : -1;
    if (layer < 0)
        return false;
    const std::size_t past_digit = after + 1;
    if (line_ends_at(text, past_digit)) {
        line.name_start = line.name_end = line.end = past_digit;
    } else if (text[past_digit] == ' ') {
        line.name_start = past_digit + 1;
        line.name_end = line.end = line_end(text, line.name_start);
    } else {
        return false;
    }
    line.kind = RootLine::kName;
    line.layer = layer;
    return true;
}

bool read_lock_line(const char *text, RootLine &line) {
    const std::size_t after = after_prefix(text, line.start, LAYER_LOCK_PREFIX, LAYER_LOCK_PREFIX_LENGTH);
    const int layer = after != 0 ? digit_at(text, after) : -1;
    if (layer < 0 || !line_ends_at(text, after + 1))
        return false;
    line.kind = RootLine::kLock;
    line.layer = layer;
    line.end = after + 1;
    return true;
}

bool read_state_line(const char *text, RootLine &line) {
    const std::size_t switches =
        after_prefix(text, line.start, LAYER_STATE_PREFIX, LAYER_STATE_PREFIX_LENGTH);
    if (switches == 0 || !all_of(text, switches, LAYER_COUNT, "SH-") || text[switches + LAYER_COUNT] != ' ')
        return false;
    const std::size_t locks = switches + LAYER_COUNT + 1;
    if (!all_of(text, locks, LAYER_COUNT, "L-") || text[locks + LAYER_COUNT] != ' ')
        return false;
    line.kind = RootLine::kState;
    line.name_start = locks + LAYER_COUNT + 1;
    line.name_end = line.end = line_end(text, line.name_start);
    return true;
}

// The first line of the key at or after from (a line's start); index (when not null) counts the
// lines before it, from the line at from. False when there is none.
bool find_keyed_line(const char *text, std::size_t from, const RootLineKey &key, RootLine &found,
                     std::size_t *index = nullptr) {
    for (std::size_t start = from, lines = 0;; ++lines) {
        const RootLine line = read_root_line(text, start);
        if (key.matches(text, line)) {
            found = line;
            if (index != nullptr)
                *index = lines;
            return true;
        }
        if (text[line.end] == '\0')
            return false;
        start = line.end + line_end_length(text, line.end);
    }
}

// The line before the one starting at start, without its line end; null bytes for the first line.
Piece line_before(const char *text, std::size_t start) {
    if (start == 0)
        return Piece{nullptr, 0};
    const std::size_t end = start - line_end_length_before(text, start);
    std::size_t begin = end;
    while (begin > 0 && !is_line_end(text[begin - 1]))
        --begin;
    return Piece{text + begin, end - begin};
}

// The bytes a line takes with it when it goes: the line and the line end after it, or, for a
// last line, the line end before it (the one added with it). Offsets into text.
struct Removal {
    std::size_t from;
    std::size_t to;
    bool line_end_before;
};

Removal removal_of(const char *text, const RootLine &line) {
    const std::size_t after = line_end_length(text, line.end);
    if (after > 0 || line.start == 0)
        return Removal{line.start, line.end + after, false};
    return Removal{line.start - line_end_length_before(text, line.start), line.end, true};
}

char *without_keyed_lines(const char *text, const RootLineKey &key, bool only_first, bool &changed,
                          RemovedRootLines *removed) {
    const std::size_t length = std::strlen(text);
    auto *result = static_cast<char *>(std::malloc(length + 1));
    if (result == nullptr)
        return nullptr;
    std::size_t kept = 0;  // bytes of result so far
    std::size_t copied = 0;
    std::size_t search = 0;       // where the next line to look at starts: copied, or the line after it
    std::size_t lines = 0;        // lines of text before search
    std::size_t gone_before = 0;  // lines removed before search
    RootLine line{};
    std::size_t before = 0;
    while (search < length && find_keyed_line(text, search, key, line, &before)) {
        Removal gone = removal_of(text, line);
        lines += before;
        // A lone CR before the line and a LF after what goes would meet as one CR LF, and the
        // text would read as a line fewer: the line goes with the CR before it instead, and its
        // own line end stays, to end the line before.
        const char byte_before = line.start > copied ? text[line.start - 1]
                                 : kept > 0          ? result[kept - 1]
                                                     : '\0';
        const bool would_join = !gone.line_end_before && byte_before == '\r' && text[gone.to] == '\n';
        if (would_join)
            gone = Removal{line.start - 1, line.end, true};
        // The line before, as the text read once the lines removed before this one had gone: a
        // line between them, or else the last line kept; and the line end it had then.
        Piece line_before_it{nullptr, 0};
        std::size_t its_line_end = 0;
        if (line.start > copied) {
            line_before_it = line_before(text, line.start);
            its_line_end = line_end_length_before(text, line.start);
        } else if (kept > 0) {
            line_before_it = line_before(result, kept);
            its_line_end = line_end_length_before(result, kept);
        }
        // The line after: none for a last line.
        Piece line_after{nullptr, 0};
        if (text[line.end] != '\0') {
            const std::size_t next = line.end + line_end_length(text, line.end);
            line_after = Piece{text + next, line_end(text, next) - next};
        }
        // A last line takes the line end before it (so does a line that would join, above). When
        // that went with a line removed just before, it takes the one before that instead, which
        // ends what is kept so far: as if each line had gone on its own, one after the other.
        std::size_t drop = 0;
        Piece taken{text + gone.from, gone.to - gone.from};
        if (gone.line_end_before && gone.from < copied) {
            drop = kept > 0 && is_line_end(result[kept - 1]) ? line_end_length_before(result, kept) : 0;
            taken = Piece{text + line.start, line.end - line.start};
        }
        // A last line takes the line end before it, which is still to be copied or was dropped.
        const std::size_t keep_to =
            gone.line_end_before ? (gone.from < copied ? copied : gone.from) : line.start;
        const Piece line_end_taken{result + kept - drop, drop};
        const std::size_t taken_at = kept - drop + (keep_to - copied);
        const RemovedRootLines::Taken noted{line_end_taken,       taken,      line_before_it,
                                            its_line_end,         line_after, lines - gone_before,
                                            gone.line_end_before, taken_at};
        if (removed != nullptr && !removed->add(noted)) {
            std::free(result);
            return nullptr;
        }
        ++lines;  // the removed line itself
        ++gone_before;
        kept -= drop;
        std::memcpy(result + kept, text + copied, keep_to - copied);
        kept += keep_to - copied;
        changed = true;
        copied = gone.to;
        search = would_join ? gone.to + line_end_length(text, gone.to) : gone.to;
        if ((gone.line_end_before && !would_join) || only_first)
            break;
    }
    std::memcpy(result + kept, text + copied, length - copied);
    result[kept + length - copied] = '\0';
    if (removed != nullptr)
        removed->note_result(result);
    return result;
}

}  // namespace

RootLine read_root_line(const char *text, std::size_t start) {
    RootLine line;
    line.start = start;
    if (read_name_line(text, line) || read_lock_line(text, line) || read_state_line(text, line))
        return line;
    line = RootLine();
    line.start = start;
    line.end = line_end(text, start);
    return line;
}

bool RootLineKey::valid() const {
    return kind == RootLine::kState ||
           ((kind == RootLine::kName || kind == RootLine::kLock) && is_layer(layer));
}

bool RootLineKey::matches(const char *text, const RootLine &line) const {
    if (line.kind != kind)
        return false;
    if (kind != RootLine::kState)
        return line.layer == layer;
    return state == nullptr || cleans_to(text + line.name_start, line.name_end - line.name_start, state);
}

Piece find_root_line(const char *root_text, const RootLineKey &key) {
    RootLine line{};
    if (root_text == nullptr || !key.valid() || !find_keyed_line(root_text, 0, key, line))
        return Piece{nullptr, 0};
    return Piece{root_text + line.start, line.end - line.start};
}

Piece find_layer_name(const char *root_text, int layer) {
    RootLine line{};
    if (root_text == nullptr || !is_layer(layer) ||
        !find_keyed_line(root_text, 0, RootLineKey::name(layer), line))
        return Piece{nullptr, 0};
    return Piece{root_text + line.name_start, line.name_end - line.name_start};
}

bool read_locks(const char *root_text, bool (&locked)[LAYER_COUNT]) {
    bool any = false;
    for (bool &each : locked)
        each = false;
    for_each_root_line(root_text, [&locked, &any](const RootLine &line) {
        if (line.kind == RootLine::kLock) {
            locked[line.layer] = true;
            any = true;
        }
        return true;
    });
    return any;
}

bool layer_locked(const char *root_text, int layer) {
    return find_root_line(root_text, RootLineKey::lock(layer)).bytes != nullptr;
}

LayerState layer_state_of(const char *text, const RootLine &line) {
    const char *switches = text + line.start + LAYER_STATE_PREFIX_LENGTH;
    return LayerState{
        {text + line.name_start, line.name_end - line.name_start}, switches, switches + LAYER_COUNT + 1};
}

LayerState find_layer_state(const char *root_text, const char *clean_name) {
    RootLine line{};
    if (root_text == nullptr || clean_name == nullptr ||
        !find_keyed_line(root_text, 0, RootLineKey::state_named(clean_name), line))
        return LayerState{{nullptr, 0}, nullptr, nullptr};
    return layer_state_of(root_text, line);
}

char *make_name_line(int layer, const char *clean_name, std::size_t *length) {
    const char digit_and_blank[] = {static_cast<char>('0' + layer), ' '};
    const Piece pieces[] = {{LAYER_NAME_PREFIX, LAYER_NAME_PREFIX_LENGTH},
                            {digit_and_blank, sizeof digit_and_blank},
                            {clean_name, std::strlen(clean_name)}};
    *length = pieces[0].length + pieces[1].length + pieces[2].length;
    return join_pieces(pieces);
}

void make_lock_line(int layer, char (&line)[LAYER_LOCK_LINE_LENGTH]) {
    std::memcpy(line, LAYER_LOCK_PREFIX, LAYER_LOCK_PREFIX_LENGTH);
    line[LAYER_LOCK_PREFIX_LENGTH] = static_cast<char>('0' + layer);
}

char *make_state_line(const char (&switches)[LAYER_COUNT], const char (&locks)[LAYER_COUNT],
                      const char *clean_name, std::size_t *length) {
    const Piece pieces[] = {{LAYER_STATE_PREFIX, LAYER_STATE_PREFIX_LENGTH},
                            {switches, LAYER_COUNT},
                            {" ", 1},
                            {locks, LAYER_COUNT},
                            {" ", 1},
                            {clean_name, std::strlen(clean_name)}};
    *length = LAYER_STATE_HEAD_LENGTH + pieces[5].length;
    return join_pieces(pieces);
}

char *with_root_line(const char *root_text, const RootLineKey &key, const char *line, std::size_t length) {
    const Piece whole{line, length};
    if (root_text == nullptr) {
        const Piece pieces[] = {whole};
        return join_pieces(pieces);
    }
    const std::size_t text_length = std::strlen(root_text);
    RootLine found{};
    if (!key.valid() || !find_keyed_line(root_text, 0, key, found)) {
        const char *separator = added_line_end(root_text, text_length);
        const Piece pieces[] = {{root_text, text_length}, {separator, std::strlen(separator)}, whole};
        return join_pieces(pieces);
    }
    const Piece pieces[] = {
        {root_text, found.start}, whole, {root_text + found.end, text_length - found.end}};
    return join_pieces(pieces);
}

char *without_root_lines(const char *root_text, const RootLineKey &key, bool only_first, bool *changed,
                         RemovedRootLines *removed) {
    bool differs = false;
    char *result = root_text == nullptr || !key.valid()
                       ? copy_text(root_text)
                       : without_keyed_lines(root_text, key, only_first, differs, removed);
    if (changed != nullptr)
        *changed = differs;
    return result;
}
