// Layer names, kept in the data text of the scene's root object: one line per named layer,
// `//layername3 Wings and tail`. Pure text functions; nothing here touches the host.
//
// A name line starts at the text's start or right after a line end, and is "//layername", the
// layer's digit, then either a space followed by the name, or the line's end at once (an empty
// name). A line ends at "\n", "\r\n" or a lone "\r" (any mix, as the scene files the texts come
// from), or at the text's end. So `//layername12x` or `//layername3x` is no name line, and
// neither is one that does not start its line. When a layer has several name lines, the
// first one counts. What a line reads as depends on that line alone: changing one layer's name
// never changes what another layer's line reads as.
#pragma once

#include <cstddef>
#include <cstdint>

// What opens a name line; the layer's digit follows it.
constexpr const char LAYER_NAME_PREFIX[] = "//layername";
constexpr std::size_t LAYER_NAME_PREFIX_LENGTH = sizeof(LAYER_NAME_PREFIX) - 1;

// What opens a lock line: the layer's digit follows, and nothing after it. A locked layer has one.
constexpr const char LAYER_LOCK_PREFIX[] = "//layerlock";
constexpr std::size_t LAYER_LOCK_PREFIX_LENGTH = sizeof(LAYER_LOCK_PREFIX) - 1;
constexpr std::size_t LAYER_LOCK_LINE_LENGTH = LAYER_LOCK_PREFIX_LENGTH + 1;

// Writes layer's (0..9) lock line, LAYER_LOCK_LINE_LENGTH bytes without a NUL, into line.
void make_lock_line(int layer, char (&line)[LAYER_LOCK_LINE_LENGTH]);

// What opens a layer state's line: `//layerstate SH--S----- ---L------ Review`, each layer's
// switch (S shown, H hidden, - not set), a space, each layer's lock (L locked, - not), a space and
// the state's name, to the line's end.
constexpr const char LAYER_STATE_PREFIX[] = "//layerstate ";
constexpr std::size_t LAYER_STATE_PREFIX_LENGTH = sizeof(LAYER_STATE_PREFIX) - 1;

// Which line of the root text: a layer's name line or lock line, or a layer state's line.
struct RootLineKey {
    enum Kind { kName, kLock, kState };
    Kind kind;
    int layer;          // kName, kLock: 0..9
    const char *state;  // kState: the state's name; null for any state's line
    static RootLineKey name(int layer) { return RootLineKey{kName, layer, nullptr}; }
    static RootLineKey lock(int layer) { return RootLineKey{kLock, layer, nullptr}; }
    static RootLineKey state_named(const char *state) { return RootLineKey{kState, 0, state}; }
    bool valid() const { return kind == kState || (layer >= 0 && layer < 10); }
};

// The longest name, in bytes.
constexpr std::size_t LAYER_NAME_MAX_BYTES = 100;

// Makes a typed text fit to be a name: newline, carriage return and tab become spaces, leading
// and trailing spaces go, the text is cut to LAYER_NAME_MAX_BYTES at a character boundary, and
// every "//dlayer" (the member marker) is broken by dropping a slash, until none is left.
// A null typed text is taken as empty. Returns a new text from malloc (the caller frees it), or
// null when memory ran out.
//
// The cut never splits a well-formed UTF-8 sequence; a pair of surrogates in the 3-byte form
// that Tcl 8.6 gives characters beyond U+FFFF stays whole too. A byte that starts no
// well-formed sequence counts as a character of its own, so invalid UTF-8 is cut between any
// two of its bytes but never loses more than the bytes past the limit.
char *clean_layer_name(const char *typed);
// The same for length bytes at bytes (not NUL-terminated; null only with length 0), such as a
// name read from a scene: what reaches the dialog is cleaned and cut as a typed name is.
char *clean_layer_name_bytes(const char *bytes, std::size_t length);

// A layer's name as it stands in a root data text: a view into that text, not a copy.
struct LayerName {
    const char *text;    // the name's first byte, inside the root text; null: the layer has no name line
    std::size_t length;  // in bytes, without the line end; 0 for an empty name
};

// The name of layer (0..9) in root_text: its first name line. root_text may be null (no
// names); a layer out of range has none. The view lives as long as root_text is unchanged.
// The name is given as the text holds it: a line edited by hand may hold what
// clean_layer_name would have changed.
LayerName find_layer_name(const char *root_text, int layer);

// A run of bytes of a text: length bytes at bytes, not NUL-terminated.
struct Piece {
    const char *bytes;
    std::size_t length;
};

// The name lines a removal took out (see with_layer_name), each with the line end that went with
// it, the line before it and its line's number, so that the removal's undo can put each back
// where it stood, after the same line, even when lines were added before it since.
class RemovedNameLines {
public:
    RemovedNameLines() = default;
    ~RemovedNameLines();
    RemovedNameLines(const RemovedNameLines &) = delete;
    RemovedNameLines &operator=(const RemovedNameLines &) = delete;

    // Notes the bytes first and then second, taken out at line number line (from 0, in the text as
    // it read when they went, the lines noted before already gone), after the line before (null
    // bytes: it was the first line), whose line end was before_end bytes long; line_end_before:
    // they are a last line and the line end before it. False when memory ran out.
    // taken_at: where they were taken out, as a byte offset into the text they left.
    bool add(Piece first, Piece second, Piece before, std::size_t before_end, std::size_t line,
             bool line_end_before, std::size_t taken_at);
    // Notes the text the removal left (not null), to know it again.
    void note_result(const char *text);
    std::size_t size() const { return count_; }
    // Forgets every noted line (keeps the memory).
    void clear() {
        count_ = 0;
        size_ = 0;
    }

    // text (not null) with every noted line put back, the last noted first: right after the line
    // that reads as the line before it did, of several the one nearest where that line stood
    // (at the end of that line, for a last line that took the line end before it), or, when no
    // line does, at its line number (at the text's end when the text has fewer lines, after a
    // line end in the text's own convention). Into the text the removal left, unchanged since,
    // each goes back where it was taken out, so that the text is the one it was made from, byte
    // for byte, even where taking a line out made a lone CR meet a LF. A new text from malloc, or
    // null when memory ran out.
    char *restored_into(const char *text) const;

private:
    char *restored_where_taken(const char *text) const;

    struct Line {
        std::size_t line;
        std::size_t at;      // the byte offset it was taken out at, in the text it left
        std::size_t offset;  // into bytes_: the removed bytes, then the line before
        std::size_t length;
        std::size_t before_length;
        std::size_t before_end;  // the length of the line end after the line before
        bool has_before;
        bool line_end_before;
    };
    Line *lines_ = nullptr;  // from malloc
    std::size_t count_ = 0;
    char *bytes_ = nullptr;  // from malloc
    std::size_t size_ = 0;
    std::size_t result_length_ = 0;  // the text the removal left: its length and hash
    std::uint64_t result_hash_ = 0;
};

// The first line of the key in root_text (may be null), from its first byte to its line end (not
// included); text null when there is none.
LayerName find_root_line(const char *root_text, const RootLineKey &key);

// root_text (may be null) with the key's first line made line (length bytes, without line end):
// it replaces that line's bytes up to its line end, or, when there is none, is added as
// with_layer_name adds a name line. A new text from malloc, or null when memory ran out.
char *with_root_line(const char *root_text, const RootLineKey &key, const char *line, std::size_t length);

// root_text (may be null) without the key's lines (only_first: its first), each gone with its line
// end as a removed name line goes, each noted in removed when it is not null; *changed (when not
// null) says whether any went. A new text from malloc, or null when memory ran out.
char *without_root_lines(const char *root_text, const RootLineKey &key, bool only_first, bool *changed,
                         RemovedNameLines *removed);

// True when root_text (may be null) holds layer's lock line.
bool layer_locked(const char *root_text, int layer);

// A layer state's line in a root text: views into it.
struct LayerState {
    LayerName name;        // text null: no such state
    const char *switches;  // LAYER_COUNT characters: S, H or -
    const char *locks;     // LAYER_COUNT characters: L or -
};
// The number of state lines in root_text (may be null), and the one at index, in line order.
std::size_t layer_state_count(const char *root_text);
LayerState layer_state_at(const char *root_text, std::size_t index);
// The first state line named name.
LayerState find_layer_state(const char *root_text, const char *name);

// Layer's first name line in root_text, from its first byte to its line end (not included); text
// null when there is none.
LayerName find_layer_name_line(const char *root_text, int layer);

// root_text (may be null) with layer's first name line made line (length bytes, a whole name line
// without line end): it replaces that line's bytes up to its line end, or, when the layer has
// none, is added as with_layer_name adds one. A new text from malloc, or null when memory ran out.
char *with_layer_name_line(const char *root_text, int layer, const char *line, std::size_t length);

// The root text with layer's (0..9) name set to clean_name (from clean_layer_name, not null):
//  - a name replaces the layer's first name line, from its start to its line end (which stays),
//    or, when the layer has none, adds one: a line end and the line at the end of an existing
//    text (even an empty one), the line alone when root_text is null; the line end is the text's
//    own kind, the one most of its lines end with (a tie: the one that ends a line first), "\n"
//    for a text with none, but "\r\n" for a "\n" text that ends in a lone "\r" (a "\n" would
//    join it);
//  - an empty name removes every name line of the layer, so that it reads as unnamed after,
//    each with the line end after it, or, for a last line, the line end before it (the one added
//    with it); each noted in removed, when it is not null;
//  - every other byte stays as it was.
// Returns a new text from malloc (the caller frees it; root_text is not touched), or null when
// memory ran out. When nothing changes (the same name again, an empty name for an unnamed
// layer, a layer out of range) it returns a copy of root_text, or a new empty text for a null
// root_text; *changed (when not null) says whether the text differs from root_text, so the
// caller can leave the root object alone and record no step.
char *with_layer_name(const char *root_text, int layer, const char *clean_name, bool *changed = nullptr,
                      RemovedNameLines *removed = nullptr);

// root_text (not null) without layer's first name line, gone with its line end as an empty name
// would take it. A new text from malloc (a copy when there is no such line), or null when memory
// ran out.
char *without_first_layer_name(const char *root_text, int layer);

// True when layer's first name line in root_text (may be null) holds exactly name (null: the
// layer has no name line).
bool layer_name_is(const char *root_text, int layer, const char *name);
