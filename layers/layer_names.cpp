// Layer names in the root object's data text: cleaning what the user typed, finding a layer's
// name line, and writing or removing it without touching any other byte of the text.
//
// The root's data text belongs to the user as much as to us (other tools and people write in
// it), so every edit is a splice of exactly the layer's line; the rest is copied as it was.
#include "layers/layer_names.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "layers/layer_marker.h"
#include "layers/layer_node.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Cleaning

// The bytes a name may not hold as they are: each becomes a space, so a name stays one line.
bool becomes_space(char byte) {
    return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t';
}

bool is_continuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xbf;
}

// The length of the well-formed UTF-8 sequence at bytes (available of them), or 1 when none
// starts there: a byte of invalid UTF-8 stands for itself. The 3-byte form of a surrogate is
// taken as a sequence, since Tcl 8.6 writes characters beyond U+FFFF as two of them.
std::size_t sequence_length(const unsigned char *bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    std::size_t length = 1;
    unsigned char low = 0x80;  // the second byte's range, narrowed where overlong forms hide
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    if (length == 1 || available < length || bytes[1] < low || bytes[1] > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(bytes[i]))
            return 1;
    }
    return length;
}

bool is_surrogate(const unsigned char *bytes, std::size_t length, unsigned char low, unsigned char high) {
    return length == 3 && bytes[0] == 0xed && bytes[1] >= low && bytes[1] <= high;
}

// The length of the character at bytes: a sequence, or a high and a low surrogate together
// (cutting between them would leave half a character in Tcl 8.6).
std::size_t character_length(const unsigned char *bytes, std::size_t available) {
    const std::size_t first = sequence_length(bytes, available);
    if (!is_surrogate(bytes, first, 0xa0, 0xaf) || available < 6)
        return first;
    const std::size_t second = sequence_length(bytes + 3, available - 3);
    return is_surrogate(bytes + 3, second, 0xb0, 0xbf) ? 6 : first;
}

// The longest prefix of text (length bytes) that ends at a character boundary and holds at
// most limit bytes.
std::size_t cut_length(const char *text, std::size_t length, std::size_t limit) {
    if (length <= limit)
        return length;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    std::size_t kept = 0;
    for (;;) {
        const std::size_t next = character_length(bytes + kept, length - kept);
        if (kept + next > limit)
            return kept;
        kept += next;
    }
}

// Breaks every member marker in name (in place) by dropping its first slash. A dropped slash
// can join a slash before it to the rest into a new marker ("///dlayer"), hence the search
// again from the start; a name is short, and each round makes it shorter.
void break_markers(char *name) {
    while (char *marker = std::strstr(name, LAYER_MARKER))
        std::memmove(marker, marker + 1, std::strlen(marker + 1) + 1);
}

// ---------------------------------------------------------------------------------------------
// Lines. A line ends at "\n", "\r\n" or a lone "\r" (texts written on any system, old Mac exporters
// included), or at the text's end.

bool is_line_end(char byte) {
    return byte == '\n' || byte == '\r';
}

// The offset where the line holding at ends: its line end's first byte, or the text's end.
std::size_t line_end(const char *text, std::size_t at) {
    while (text[at] != '\0' && !is_line_end(text[at]))
        ++at;
    return at;
}

// The length of the line end at end (from line_end): 2 for CR LF, 1 for LF or CR, 0 at the end.
std::size_t line_end_length(const char *text, std::size_t end) {
    if (text[end] == '\r' && text[end + 1] == '\n')
        return 2;
    return is_line_end(text[end]) ? 1 : 0;
}

// The length of the line end that ends just before at (at > 0 and text[at - 1] a line end).
std::size_t line_end_length_before(const char *text, std::size_t at) {
    return at >= 2 && text[at - 1] == '\n' && text[at - 2] == '\r' ? 2 : 1;
}

// Where a name line stands in its text, as offsets into it.
struct NameLine {
    std::size_t start;       // the line's first byte (its first '/')
    std::size_t name_start;  // the name's first byte; equals name_end for an empty name
    std::size_t name_end;    // the name's end: where the line end starts
    std::size_t end;         // the line end's first byte, or the text's length
};

// Where the bytes after prefix (length bytes) and layer's digit start, when the text at start
// holds them; 0 when it does not (they are never at a text's start).
std::size_t after_prefix_and_digit(const char *text, std::size_t start, const char *prefix,
                                   std::size_t length, int layer) {
    // strncmp stops at the text's end: the prefix holds no NUL.
    if (std::strncmp(text + start, prefix, length) != 0 ||
        text[start + length] != static_cast<char>('0' + layer))
        return 0;
    return start + length + 1;
}

// Whether the line starting at start is a name line of layer; fills line when it is.
bool is_name_line(const char *text, std::size_t start, int layer, NameLine &line) {
    const std::size_t after =
        after_prefix_and_digit(text, start, LAYER_NAME_PREFIX, LAYER_NAME_PREFIX_LENGTH, layer);
    if (after == 0)
        return false;
    const std::size_t end = line_end(text, after);
    line.start = start;
    line.end = end;
    // The line ends right after the digit: an empty name.
    if (end == after) {
        line.name_start = after;
        line.name_end = after;
        return true;
    }
    if (text[after] != ' ')
        return false;
    line.name_start = after + 1;
    line.name_end = end;
    return true;
}

// Whether the line starting at start is a layer's lock line: the prefix, the layer's digit and
// the line's end at once. Fills line (its name empty, at the line's end) when it is.
bool is_lock_line(const char *text, std::size_t start, int layer, NameLine &line) {
    const std::size_t end =
        after_prefix_and_digit(text, start, LAYER_LOCK_PREFIX, LAYER_LOCK_PREFIX_LENGTH, layer);
    if (end == 0 || (text[end] != '\0' && !is_line_end(text[end])))
        return false;
    line = NameLine{start, end, end, end};
    return true;
}

// Whether the line starting at start is a layer state's line, and, when state is not null, the
// line of the state of that name. Fills line (the name from name_start to name_end) when it is.
bool is_state_line(const char *text, std::size_t start, const char *state, NameLine &line) {
    if (std::strncmp(text + start, LAYER_STATE_PREFIX, LAYER_STATE_PREFIX_LENGTH) != 0)
        return false;
    const char *switches = text + start + LAYER_STATE_PREFIX_LENGTH;
    const char *locks = switches + LAYER_COUNT + 1;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (std::strchr("SH-", switches[layer]) == nullptr || switches[layer] == '\0')
            return false;
        if (std::strchr("L-", locks[layer]) == nullptr || locks[layer] == '\0')
            return false;
    }
    if (switches[LAYER_COUNT] != ' ' || locks[LAYER_COUNT] != ' ')
        return false;
    const std::size_t name_start = static_cast<std::size_t>(locks + LAYER_COUNT + 1 - text);
    const std::size_t end = line_end(text, name_start);
    if (state != nullptr && (end - name_start != std::strlen(state) ||
                             std::memcmp(text + name_start, state, end - name_start) != 0))
        return false;
    line = NameLine{start, name_start, end, end};
    return true;
}

bool is_keyed_line(const char *text, std::size_t start, const RootLineKey &key, NameLine &line) {
    switch (key.kind) {
    case RootLineKey::kName:
        return is_name_line(text, start, key.layer, line);
    case RootLineKey::kLock:
        return is_lock_line(text, start, key.layer, line);
    case RootLineKey::kState:
        return is_state_line(text, start, key.state, line);
    }
    return false;
}

// The first line of the key whose line starts at or after from (itself a line start); index
// (when not null) counts the lines before it, from the line at from.
bool find_keyed_line(const char *text, std::size_t from, const RootLineKey &key, NameLine &line,
                     std::size_t *index = nullptr) {
    std::size_t lines = 0;
    for (std::size_t start = from;; ++lines) {
        if (is_keyed_line(text, start, key, line)) {
            if (index != nullptr)
                *index = lines;
            return true;
        }
        const std::size_t end = line_end(text, start);
        if (text[end] == '\0')
            return false;
        start = end + line_end_length(text, end);
    }
}

bool find_name_line(const char *text, std::size_t from, int layer, NameLine &line) {
    return find_keyed_line(text, from, RootLineKey::name(layer), line);
}

// The offset where line number index (from 0) starts, or the text's length when the text has
// fewer lines; *found says which.
std::size_t line_start(const char *text, std::size_t index, bool *found) {
    std::size_t start = 0;
    for (std::size_t line = 0; line < index; ++line) {
        const std::size_t end = line_end(text, start);
        if (text[end] == '\0') {
            *found = false;
            return end;
        }
        start = end + line_end_length(text, end);
    }
    *found = true;
    return start;
}

bool is_layer(int layer) {
    return layer >= 0 && layer < LAYER_COUNT;
}

// ---------------------------------------------------------------------------------------------
// Writing

// The pieces one after the other, in a new NUL-terminated text from malloc, or null.
template <std::size_t N> char *assemble(const Piece (&pieces)[N]) {
    std::size_t total = 1;
    for (const Piece &piece : pieces) {
        if (piece.length > SIZE_MAX - total)
            return nullptr;
        total += piece.length;
    }
    auto *text = static_cast<char *>(std::malloc(total));
    if (text == nullptr)
        return nullptr;
    char *at = text;
    for (const Piece &piece : pieces) {
        if (piece.length > 0)
            std::memcpy(at, piece.bytes, piece.length);
        at += piece.length;
    }
    *at = '\0';
    return text;
}

// FNV-1a over length bytes of text: what a removal left, to know it again.
std::uint64_t text_hash(const char *text, std::size_t length) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t at = 0; at < length; ++at) {
        hash ^= static_cast<unsigned char>(text[at]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

char *copy_of(const char *text) {
    const Piece whole[] = {{text, text != nullptr ? std::strlen(text) : 0}};
    return assemble(whole);
}

// The line end most of the text's lines end with; among those that end as many, the one that ends
// a line first (so on a tie with it, the first line's); "\n" for a text with none. A line the
// plug-in adds takes it, so that a text keeps its own convention.
const char *main_line_end(const char *text) {
    const char *const kinds[] = {"\n", "\r\n", "\r"};
    std::size_t counts[] = {0, 0, 0};
    std::size_t firsts[] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
    for (std::size_t at = 0; text[at] != '\0'; ++at) {
        if (!is_line_end(text[at]))
            continue;
        const std::size_t kind = text[at] == '\n' ? 0 : text[at + 1] == '\n' ? 1 : 2;
        if (counts[kind]++ == 0)
            firsts[kind] = at;
        at += kind == 1 ? 1 : 0;
    }
    std::size_t best = 0;
    for (std::size_t kind = 1; kind < 3; ++kind) {
        if (counts[kind] > counts[best] || (counts[kind] == counts[best] && firsts[kind] < firsts[best]))
            best = kind;
    }
    return kinds[best];
}

// The line end that comes before a line added at the end of text (length bytes): the text's own,
// but "\r\n" where that is "\n" and the text ends in a lone "\r". A "\n" there would join that
// "\r" into one "\r\n", taking a line end away from the text, and taking the added line out
// again would then take the "\r" with it.
const char *added_line_end(const char *text, std::size_t length) {
    const char *end = main_line_end(text);
    if (end[0] == '\n' && length > 0 && text[length - 1] == '\r')
        return "\r\n";
    return end;
}

// The text with layer's first name line holding name, or with a line added for it.
char *with_name_line(const char *text, int layer, const char *name, bool &changed) {
    const char digit_and_space[] = {static_cast<char>('0' + layer), ' '};
    const std::size_t name_length = std::strlen(name);
    const Piece prefix{LAYER_NAME_PREFIX, LAYER_NAME_PREFIX_LENGTH};
    const Piece digit{digit_and_space, sizeof(digit_and_space)};
    if (text == nullptr) {
        changed = true;
        const Piece pieces[] = {prefix, digit, {name, name_length}};
        return assemble(pieces);
    }
    const std::size_t length = std::strlen(text);
    NameLine line{};
    if (!find_name_line(text, 0, layer, line)) {
        changed = true;
        const char *separator = added_line_end(text, length);
        const Piece pieces[] = {
            {text, length}, {separator, std::strlen(separator)}, prefix, digit, {name, name_length}};
        return assemble(pieces);
    }
    // The same name on a line written the usual way gives the same bytes: nothing changes.
    changed = !(line.name_start == line.start + LAYER_NAME_PREFIX_LENGTH + 2 &&
                line.name_end - line.name_start == name_length &&
                std::memcmp(text + line.name_start, name, name_length) == 0);
    const Piece pieces[] = {{text, line.start},
                            prefix,
                            digit,
                            {name, name_length},
                            {text + line.name_end, length - line.name_end}};
    return assemble(pieces);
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

// The start of the line of text that reads exactly as line, of those the one nearest line number
// near (from 0; the earlier on a tie: a text may hold the same line more than once), or SIZE_MAX.
std::size_t find_line(const char *text, Piece line, std::size_t near) {
    std::size_t found = SIZE_MAX;
    std::size_t distance = SIZE_MAX;
    for (std::size_t start = 0, index = 0;; ++index) {
        const std::size_t end = line_end(text, start);
        if (end - start == line.length && std::memcmp(text + start, line.bytes, line.length) == 0) {
            const std::size_t from_near = index > near ? index - near : near - index;
            if (from_near < distance) {
                found = start;
                distance = from_near;
            }
            if (index >= near)
                return found;
        }
        if (text[end] == '\0')
            return found;
        start = end + line_end_length(text, end);
    }
}

// The bytes a name line takes with it when it goes: the line and the line end after it, or, for
// a last line, the line end before it (the one added with it). Offsets into text.
struct Removal {
    std::size_t from;
    std::size_t to;
    bool line_end_before;
};

Removal removal_of(const char *text, const NameLine &line) {
    const std::size_t after = line_end_length(text, line.end);
    if (after > 0 || line.start == 0)
        return Removal{line.start, line.end + after, false};
    return Removal{line.start - line_end_length_before(text, line.start), line.end, true};
}

// The text without any name line of layer (all of them, or only the first), each gone with the
// line end that went with it; each removal noted in removed (when not null).
char *without_keyed_lines(const char *text, const RootLineKey &key, bool only_first, bool &changed,
                          RemovedNameLines *removed) {
    const std::size_t length = std::strlen(text);
    auto *result = static_cast<char *>(std::malloc(length + 1));
    if (result == nullptr)
        return nullptr;
    std::size_t kept = 0;  // bytes of result so far
    std::size_t copied = 0;
    std::size_t search = 0;       // where the next line to look at starts: copied, or the line after it
    std::size_t lines = 0;        // lines of text before search
    std::size_t gone_before = 0;  // lines removed before search
    NameLine line{};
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
        // A last line takes the line end before it (so does a line that would join, above). When
        // that went with a line removed just before, it takes the one before that instead, which ends what is
        // kept so far: as if each line had gone on its own, one after the other.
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
        if (removed != nullptr && !removed->add(line_end_taken, taken, line_before_it, its_line_end,
                                                lines - gone_before, gone.line_end_before, taken_at)) {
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

char *clean_layer_name(const char *typed) {
    return typed == nullptr ? clean_layer_name_bytes("", 0)
                            : clean_layer_name_bytes(typed, std::strlen(typed));
}

char *clean_layer_name_bytes(const char *typed, std::size_t typed_length) {
    if (typed == nullptr)
        typed = "";
    // A NUL ends the name, as it ends a typed one.
    const auto *nul = static_cast<const char *>(std::memchr(typed, '\0', typed_length));
    if (nul != nullptr)
        typed_length = static_cast<std::size_t>(nul - typed);
    std::size_t begin = 0;
    while (begin < typed_length && becomes_space(typed[begin]))
        ++begin;
    std::size_t end = typed_length;
    while (end > begin && becomes_space(typed[end - 1]))
        --end;
    std::size_t length = cut_length(typed + begin, end - begin, LAYER_NAME_MAX_BYTES);
    // The cut may leave a space at the end.
    while (length > 0 && becomes_space(typed[begin + length - 1]))
        --length;

    auto *name = static_cast<char *>(std::malloc(length + 1));
    if (name == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < length; ++i)
        name[i] = becomes_space(typed[begin + i]) ? ' ' : typed[begin + i];
    name[length] = '\0';
    // A dropped slash leaves "/dlayer": no space appears at either end, so the trim holds.
    break_markers(name);
    return name;
}

LayerName find_root_line(const char *root_text, const RootLineKey &key) {
    NameLine line{};
    if (root_text == nullptr || !key.valid() || !find_keyed_line(root_text, 0, key, line))
        return LayerName{nullptr, 0};
    return LayerName{root_text + line.start, line.end - line.start};
}

char *with_root_line(const char *root_text, const RootLineKey &key, const char *line, std::size_t length) {
    const Piece whole{line, length};
    if (root_text == nullptr) {
        const Piece pieces[] = {whole};
        return assemble(pieces);
    }
    const std::size_t text_length = std::strlen(root_text);
    NameLine found{};
    if (!key.valid() || !find_keyed_line(root_text, 0, key, found)) {
        const char *separator = added_line_end(root_text, text_length);
        const Piece pieces[] = {{root_text, text_length}, {separator, std::strlen(separator)}, whole};
        return assemble(pieces);
    }
    const Piece pieces[] = {
        {root_text, found.start}, whole, {root_text + found.end, text_length - found.end}};
    return assemble(pieces);
}

char *without_root_lines(const char *root_text, const RootLineKey &key, bool only_first, bool *changed,
                         RemovedNameLines *removed) {
    bool differs = false;
    char *result = root_text == nullptr || !key.valid()
                       ? copy_of(root_text)
                       : without_keyed_lines(root_text, key, only_first, differs, removed);
    if (changed != nullptr)
        *changed = differs;
    return result;
}

LayerName find_layer_name_line(const char *root_text, int layer) {
    return find_root_line(root_text, RootLineKey::name(layer));
}

char *with_layer_name_line(const char *root_text, int layer, const char *line, std::size_t length) {
    return with_root_line(root_text, RootLineKey::name(layer), line, length);
}

void make_lock_line(int layer, char (&line)[LAYER_LOCK_LINE_LENGTH]) {
    std::memcpy(line, LAYER_LOCK_PREFIX, LAYER_LOCK_PREFIX_LENGTH);
    line[LAYER_LOCK_PREFIX_LENGTH] = static_cast<char>('0' + layer);
}

bool layer_locked(const char *root_text, int layer) {
    return find_root_line(root_text, RootLineKey::lock(layer)).text != nullptr;
}

std::size_t layer_state_count(const char *root_text) {
    std::size_t count = 0;
    while (layer_state_at(root_text, count).name.text != nullptr)
        ++count;
    return count;
}

LayerState layer_state_at(const char *root_text, std::size_t index) {
    LayerState state{{nullptr, 0}, nullptr, nullptr};
    if (root_text == nullptr)
        return state;
    NameLine line{};
    std::size_t start = 0;
    for (std::size_t found = 0;; ++found) {
        if (!find_keyed_line(root_text, start, RootLineKey::state_named(nullptr), line))
            return state;
        if (found == index)
            break;
        start = line.end + line_end_length(root_text, line.end);
        if (root_text[line.end] == '\0')
            return state;
    }
    state.name = LayerName{root_text + line.name_start, line.name_end - line.name_start};
    state.switches = root_text + line.start + LAYER_STATE_PREFIX_LENGTH;
    state.locks = state.switches + LAYER_COUNT + 1;
    return state;
}

LayerState find_layer_state(const char *root_text, const char *name) {
    LayerState state{{nullptr, 0}, nullptr, nullptr};
    NameLine line{};
    if (root_text == nullptr || name == nullptr ||
        !find_keyed_line(root_text, 0, RootLineKey::state_named(name), line))
        return state;
    state.name = LayerName{root_text + line.name_start, line.name_end - line.name_start};
    state.switches = root_text + line.start + LAYER_STATE_PREFIX_LENGTH;
    state.locks = state.switches + LAYER_COUNT + 1;
    return state;
}

LayerName find_layer_name(const char *root_text, int layer) {
    NameLine line{};
    if (root_text == nullptr || !is_layer(layer) || !find_name_line(root_text, 0, layer, line))
        return LayerName{nullptr, 0};
    return LayerName{root_text + line.name_start, line.name_end - line.name_start};
}

char *with_layer_name(const char *root_text, int layer, const char *clean_name, bool *changed,
                      RemovedNameLines *removed) {
    bool differs = false;
    char *result = nullptr;
    // Nothing to write, or no name to remove from no text: the text as it is.
    const bool nothing_to_do =
        !is_layer(layer) || clean_name == nullptr || (clean_name[0] == '\0' && root_text == nullptr);
    if (nothing_to_do)
        result = copy_of(root_text);
    else if (clean_name[0] != '\0')
        result = with_name_line(root_text, layer, clean_name, differs);
    else
        result = without_keyed_lines(root_text, RootLineKey::name(layer), false, differs, removed);
    if (changed != nullptr)
        *changed = differs;
    return result;
}

char *without_first_layer_name(const char *root_text, int layer) {
    bool changed = false;
    if (!is_layer(layer))
        return copy_of(root_text);
    return without_keyed_lines(root_text, RootLineKey::name(layer), true, changed, nullptr);
}

bool layer_name_is(const char *root_text, int layer, const char *name) {
    const LayerName found = find_layer_name(root_text, layer);
    if (found.text == nullptr || name == nullptr)
        return found.text == nullptr && name == nullptr;
    return found.length == std::strlen(name) && std::memcmp(found.text, name, found.length) == 0;
}

RemovedNameLines::~RemovedNameLines() {
    std::free(lines_);
    std::free(bytes_);
}

bool RemovedNameLines::add(Piece first, Piece second, Piece before, std::size_t before_end, std::size_t line,
                           bool line_end_before, std::size_t taken_at) {
    void *lines = std::realloc(lines_, (count_ + 1) * sizeof(Line));
    if (lines == nullptr)
        return false;
    lines_ = static_cast<Line *>(lines);
    const std::size_t length = first.length + second.length;
    void *grown = std::realloc(bytes_, size_ + length + before.length + 1);
    if (grown == nullptr)
        return false;
    bytes_ = static_cast<char *>(grown);
    char *at = bytes_ + size_;
    const Piece pieces[] = {first, second, before};
    for (const Piece &piece : pieces) {
        if (piece.length > 0)
            std::memcpy(at, piece.bytes, piece.length);
        at += piece.length;
    }
    lines_[count_++] = Line{
        line, taken_at, size_, length, before.length, before_end, before.bytes != nullptr, line_end_before};
    size_ += length + before.length;
    return true;
}

void RemovedNameLines::note_result(const char *text) {
    result_length_ = std::strlen(text);
    result_hash_ = text_hash(text, result_length_);
}

char *RemovedNameLines::restored_into(const char *text) const {
    const std::size_t text_length = std::strlen(text);
    if (count_ > 0 && text_length == result_length_ && text_hash(text, text_length) == result_hash_)
        return restored_where_taken(text);
    char *result = copy_of(text);
    // Last removed, first back: each goes into the text as it read when that line went.
    for (std::size_t at = count_; at > 0 && result != nullptr; --at) {
        const Line &gone = lines_[at - 1];
        Piece bytes{bytes_ + gone.offset, gone.length};
        const Piece before{bytes_ + gone.offset + gone.length, gone.before_length};
        const std::size_t length = std::strlen(result);
        // Where it goes: after the line it came after, when one reads so; else at its number.
        std::size_t position = SIZE_MAX;
        if (gone.has_before) {
            const std::size_t anchor = find_line(result, before, gone.line > 0 ? gone.line - 1 : 0);
            if (anchor != SIZE_MAX) {
                const std::size_t end = line_end(result, anchor);
                // After the line end the line before had: a lone CR that met a LF when this line
                // went reads as CR LF now, and the line goes back between them.
                const std::size_t its_end = line_end_length(result, end);
                position = gone.line_end_before
                               ? end
                               : end + (gone.before_end < its_end ? gone.before_end : its_end);
            }
        } else if (!gone.line_end_before) {
            position = 0;
        }
        if (position == SIZE_MAX) {
            bool found = true;
            position = gone.line_end_before
                           ? line_end(result, line_start(result, gone.line > 0 ? gone.line - 1 : 0, &found))
                           : line_start(result, gone.line, &found);
        }
        Piece separator{"", 0};
        if (!gone.line_end_before && position == length && position > 0 &&
            !is_line_end(result[position - 1])) {
            // At the end of a last line without a line end: one comes first.
            separator = Piece{main_line_end(result), std::strlen(main_line_end(result))};
            while (bytes.length > 0 && is_line_end(bytes.bytes[bytes.length - 1]))
                --bytes.length;
        }
        const Piece pieces[] = {{result, position}, separator, bytes, {result + position, length - position}};
        char *restored = assemble(pieces);
        std::free(result);
        result = restored;
    }
    return result;
}

char *RemovedNameLines::restored_where_taken(const char *text) const {
    char *result = copy_of(text);
    for (std::size_t at = count_; at > 0 && result != nullptr; --at) {
        const Line &gone = lines_[at - 1];
        const std::size_t length = std::strlen(result);
        const std::size_t position = gone.at < length ? gone.at : length;
        const Piece pieces[] = {
            {result, position}, {bytes_ + gone.offset, gone.length}, {result + position, length - position}};
        char *restored = assemble(pieces);
        std::free(result);
        result = restored;
    }
    return result;
}
