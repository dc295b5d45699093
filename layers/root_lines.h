// The lines the plug-in keeps in the scene's root object's data text, and nothing else of it.
//
//   //layername3 Wings and tail                   layer 3's name; "//layername3" alone: an empty name
//   //layerlock3                                  layer 3 is locked; nothing may follow the digit
//   //layerstate SH--S----- ---L------ Review     a layer state: each layer's switch (S shown,
//                                                 H hidden, - not set), a blank, each layer's lock
//                                                 (L locked, - not), a blank, the state's name
//
// A line is one of these only from its line's start to its line's end (text_lines.h): so
// `//layername12x`, `//layerlock3 ` or a state line with a switch missing is the user's own line,
// as is every other line. When a layer has several name lines or lock lines, or several state
// lines read as one name, the first counts. What a line reads as depends on that line alone.
// Names are read as they are cleaned (name_cleaning.h): the name the dialog lists is the name a
// look-up finds. Reading never goes past a text's end, and a text is read once, front to back.
//
// Every edit is a splice of exactly the plug-in's lines; every other byte, whoever wrote it,
// stays as it was.
#pragma once

#include <cstddef>

#include "layers/layer_node.h"
#include "layers/name_cleaning.h"
#include "layers/root_line_restore.h"
#include "layers/text_lines.h"

constexpr const char LAYER_NAME_PREFIX[] = "//layername";
constexpr std::size_t LAYER_NAME_PREFIX_LENGTH = sizeof(LAYER_NAME_PREFIX) - 1;
constexpr const char LAYER_LOCK_PREFIX[] = "//layerlock";
constexpr std::size_t LAYER_LOCK_PREFIX_LENGTH = sizeof(LAYER_LOCK_PREFIX) - 1;
constexpr std::size_t LAYER_LOCK_LINE_LENGTH = LAYER_LOCK_PREFIX_LENGTH + 1;
constexpr const char LAYER_STATE_PREFIX[] = "//layerstate ";
constexpr std::size_t LAYER_STATE_PREFIX_LENGTH = sizeof(LAYER_STATE_PREFIX) - 1;
// A state line up to its name: the prefix, the switches, a blank, the locks, a blank.
constexpr std::size_t LAYER_STATE_HEAD_LENGTH =
    LAYER_STATE_PREFIX_LENGTH + 2 * static_cast<std::size_t>(LAYER_COUNT + 1);

// One line of a root text, as offsets into it.
struct RootLine {
    enum Kind { kUser, kName, kLock, kState };
    Kind kind = kUser;
    int layer = -1;              // kName, kLock
    std::size_t start = 0;       // the line's first byte
    std::size_t end = 0;         // its line end's first byte, or the text's length
    std::size_t name_start = 0;  // kName, kState: the name as the text holds it
    std::size_t name_end = 0;
};

// What the line starting at start (a line's start in text, not null) is. Reads no byte past the
// line's end.
RootLine read_root_line(const char *text, std::size_t start);

// Calls visit(line) for each line of text (may be null: none), in order, in one pass; stops when
// visit returns false.
template <typename Visit> void for_each_root_line(const char *text, Visit visit) {
    if (text == nullptr)
        return;
    for (std::size_t start = 0;;) {
        const RootLine line = read_root_line(text, start);
        if (!visit(line) || text[line.end] == '\0')
            return;
        start = line.end + line_end_length(text, line.end);
    }
}

// Which of the plug-in's lines: a layer's name line or lock line, or a layer state's line.
struct RootLineKey {
    RootLine::Kind kind;
    int layer;          // kName, kLock: 0..9
    const char *state;  // kState: the state's name, cleaned; null for every state's line
    static RootLineKey name(int layer) { return RootLineKey{RootLine::kName, layer, nullptr}; }
    static RootLineKey lock(int layer) { return RootLineKey{RootLine::kLock, layer, nullptr}; }
    static RootLineKey state_named(const char *state) { return RootLineKey{RootLine::kState, 0, state}; }
    bool valid() const;
    // True when line of text is one of the key's lines.
    bool matches(const char *text, const RootLine &line) const;
};

// What the look-ups below give is a view into root_text (text_lines.h), valid while the text is
// unchanged; null bytes: there is no such line.

// The key's first line in root_text (may be null), from its first byte to its line end.
Piece find_root_line(const char *root_text, const RootLineKey &key);

// The name of layer (0..9) in root_text (may be null), as its first name line holds it (it may
// hold what cleaning would change: the dialog cleans it); null bytes when it has none.
Piece find_layer_name(const char *root_text, int layer);

// Which layers root_text (may be null) locks; true when any.
bool read_locks(const char *root_text, bool (&locked)[LAYER_COUNT]);
bool layer_locked(const char *root_text, int layer);

// A layer state's line: views into its text.
struct LayerState {
    Piece name;            // as the text holds it; null bytes: no such state
    const char *switches;  // LAYER_COUNT characters: S, H or -
    const char *locks;     // LAYER_COUNT characters: L or -
};
LayerState layer_state_of(const char *text, const RootLine &line);
// Calls visit(state) for each state line of root_text (may be null), in order, in one pass.
template <typename Visit> void for_each_layer_state(const char *root_text, Visit visit) {
    for_each_root_line(root_text, [root_text, &visit](const RootLine &line) {
        if (line.kind == RootLine::kState)
            visit(layer_state_of(root_text, line));
        return true;
    });
}
// The first state line whose name reads as clean_name (cleaned).
LayerState find_layer_state(const char *root_text, const char *clean_name);

// The plug-in's lines in their one written form, each without a line end.
// Layer's name line for clean_name (cleaned, not empty), from malloc (*length bytes), or null.
char *make_name_line(int layer, const char *clean_name, std::size_t *length);
// Layer's lock line: LAYER_LOCK_LINE_LENGTH bytes, no NUL.
void make_lock_line(int layer, char (&line)[LAYER_LOCK_LINE_LENGTH]);
// A state line of switches and locks under clean_name (cleaned), from malloc (*length bytes), or null.
char *make_state_line(const char (&switches)[LAYER_COUNT], const char (&locks)[LAYER_COUNT],
                      const char *clean_name, std::size_t *length);

// root_text (may be null) with the key's first line made line (length bytes, no line end): it
// replaces that line's bytes up to its line end, or, when there is none, is added: after the
// text's own line end at the end of an existing text (even an empty one; see added_line_end),
// alone when root_text is null. A new text from malloc, or null when memory ran out.
char *with_root_line(const char *root_text, const RootLineKey &key, const char *line, std::size_t length);

// root_text (may be null) without the key's lines (only_first: its first), each gone with its line
// end: the one after it, or, for a last line, the one before it (the one added with it); a line
// after a lone CR whose removal would make that CR meet a LF goes with the CR instead. Each is
// noted in removed, when it is not null. *changed (when not null) says whether any went. A new
// text from malloc (a copy, or an empty text for null, when none went), or null when memory ran out.
char *without_root_lines(const char *root_text, const RootLineKey &key, bool only_first, bool *changed,
                         RemovedRootLines *removed);
