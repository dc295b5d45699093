// Layer names, kept in the data text of the scene's root object: one line per named layer,
// `//layername3 Wings and tail`. Pure text functions; nothing here touches the host.
//
// A name line starts at the text's start or right after a '\n', and is "//layername", the
// layer's digit, then either a space followed by the name, or the line's end at once (an empty
// name). A line ends at "\n" or at the text's end; a '\r' right before that belongs to the line
// end (CR LF texts), not to the name. So `//layername12x` or `//layername3x` is no name line,
// and neither is one that does not start its line. When a layer has several name lines, the
// first one counts. What a line reads as depends on that line alone: changing one layer's name
// never changes what another layer's line reads as.
#pragma once

#include <cstddef>

// What opens a name line; the layer's digit follows it.
constexpr const char LAYER_NAME_PREFIX[] = "//layername";
constexpr std::size_t LAYER_NAME_PREFIX_LENGTH = sizeof(LAYER_NAME_PREFIX) - 1;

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

// The root text with layer's (0..9) name set to clean_name (from clean_layer_name, not null):
//  - a name replaces the layer's first name line, from its start to its line end (which stays),
//    or, when the layer has none, adds one: "\n" and the line at the end of an existing text
//    (even an empty one), the line alone when root_text is null;
//  - an empty name removes every name line of the layer, so that it reads as unnamed after,
//    each with the line end after it, or, for a last line, the '\n' before it (the one added
//    with it);
//  - every other byte stays as it was.
// Returns a new text from malloc (the caller frees it; root_text is not touched), or null when
// memory ran out. When nothing changes (the same name again, an empty name for an unnamed
// layer, a layer out of range) it returns a copy of root_text, or a new empty text for a null
// root_text; *changed (when not null) says whether the text differs from root_text, so the
// caller can leave the root object alone and record no step.
char *with_layer_name(const char *root_text, int layer, const char *clean_name, bool *changed = nullptr);
