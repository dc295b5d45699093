// The layer marker: "//dlayer" and one digit, kept in an object's data text.
#pragma once

#include <cstddef>

// The eight characters that open a marker; the layer's digit follows them.
constexpr const char LAYER_MARKER[] = "//dlayer";
constexpr std::size_t LAYER_MARKER_LENGTH = sizeof(LAYER_MARKER) - 1;

// How to record layer (0..9) in an existing data text (not null).
struct MarkerEdit {
    enum Kind {
        kReplaceText,  // store `text` as the object's new data text
        kSetDigit,     // write `digit` at `digit_offset` of the existing text, in place
        kNoMemory,     // the new text could not be allocated; leave the data text as it was
    };
    Kind kind;
    char *text;                // kReplaceText: from malloc, the caller frees it
    std::size_t digit_offset;  // kSetDigit
    char digit;
};

// Decides how to record layer in text (not null), allocating the new text if one is needed.
MarkerEdit plan_marker_edit(const char *text, int layer);

// The layer recorded in text, or -1 when there is no text, no marker, or nothing after it.
// The character after the first marker is taken as it is: a letter gives a value outside 0..9.
int parse_marker(const char *text);
