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
    bool added_line;           // kReplaceText: a line end and the marker were added, not a digit
    std::size_t digit_offset;  // kSetDigit
    char digit;
};

// Decides how to record layer in text (not null), allocating the new text if one is needed.
MarkerEdit plan_marker_edit(const char *text, int layer);

// The layer recorded in text, or -1 when there is no text, no marker, or nothing after it.
// The character after the first marker is taken as it is: a letter gives a value outside 0..9.
int parse_marker(const char *text);

// What writing a marker did to a data text, so that a step can undo exactly its own bytes.
struct MarkerChange {
    enum Kind : unsigned char {
        kNone,        // nothing changed: the text named the layer already, or was left alone
        kDigit,       // the character after the first marker became the digit; it was `previous`
        kDigitAdded,  // a bare marker that ended the text got its digit
        kLineAdded,   // "\n", the marker and the digit were added at the end of an existing text
        kTextMade,    // the object had no text: it is the marker and the digit alone
        kNoMemory,    // the new text could not be allocated; the text is as it was
    };
    Kind kind;
    char previous;  // kDigit
};

// Where the digit of the first marker in text stands (the byte after "//dlayer"), or -1 when
// there is no marker. The byte there may be the text's end (a bare marker).
long marker_digit_offset(const char *text);

// The text without its first marker and digit (the marker must be followed by its digit), and
// without the line end that went with it: a marker that is a line of its own goes with the
// '\n' before it (the one the plug-in writes with a marker it adds), or, at the text's start,
// with the line end after it; a marker among other bytes of its line goes alone. Every other
// byte stays. Returns a new text from malloc (the caller frees it), or null when memory ran out.
char *without_marker(const char *text);

// The text with digit inserted right after its first marker (there must be one): a bare marker
// gets its digit back, whatever follows it. A new text from malloc, or null when memory ran out.
char *with_marker_digit(const char *text, char digit);
