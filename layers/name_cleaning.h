// What a name typed by the user, or read from a scene, becomes before it is shown or stored: one
// line of at most LAYER_NAME_MAX_BYTES bytes, cut at a character boundary, holding no marker.
// Layer names and layer states' names are cleaned alike; nothing here touches the host.
#pragma once

#include <cstddef>

// The longest name, in bytes.
constexpr std::size_t LAYER_NAME_MAX_BYTES = 100;

// A cleaned name in a buffer of its own: cleaning never needs memory.
struct CleanName {
    char text[LAYER_NAME_MAX_BYTES + 1];  // NUL-terminated
    std::size_t length;
};

// Cleans length bytes at bytes (null only with length 0; a NUL among them ends the name) into
// name: newline, carriage return and tab become spaces, leading and trailing spaces go, the text
// is cut to LAYER_NAME_MAX_BYTES at a character boundary, and every "//dlayer" (the member
// marker) is broken by dropping a slash, until none is left.
//
// The cut never splits a well-formed UTF-8 sequence; a pair of surrogates in the 3-byte form
// that Tcl 8.6 gives characters beyond U+FFFF stays whole too. A byte that starts no
// well-formed sequence counts as a character of its own, so invalid UTF-8 is cut between any
// two of its bytes but never loses more than the bytes past the limit.
void clean_name_into(const char *bytes, std::size_t length, CleanName &name);

// True when length bytes at bytes clean to exactly clean (a cleaned name): how a name read from
// a text is compared with one the user typed, so that what is listed is what is found.
bool cleans_to(const char *bytes, std::size_t length, const char *clean);

// The same as clean_name_into, as a new text from malloc (the caller frees it), or null when
// memory ran out. A null typed text is taken as empty.
char *clean_layer_name(const char *typed);
char *clean_layer_name_bytes(const char *bytes, std::size_t length);
