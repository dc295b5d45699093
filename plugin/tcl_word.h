// Quoting a text as one Tcl word, for commands the plug-in builds for the host's interpreter.
#pragma once

#include <cstddef>

// Returns the length bytes at bytes (not NUL-terminated; may be null when length is 0), such as
// a Piece found in a root data text, quoted as one Tcl word that evaluates to exactly those
// bytes, with no substitution of any kind: `set ::layer::name(3) WORD` leaves the variable
// holding them, whatever brackets, dollars, braces, backslashes, quotes, semicolons or newlines
// they hold, and runs nothing.
// An ASCII letter or digit and any byte from 0x80 up stay as they are (UTF-8 passes through
// untouched); every other printable byte gets a backslash before it; a control byte becomes a
// three-digit octal escape (\012), whose value Tcl 8.4 to 9.0 read the same way and which never
// takes in a digit after it. An empty text gives {}. A NUL byte becomes \000, which Tcl holds
// as its own form of NUL.
//
// What arrives, byte for byte: every byte below 0x80, and valid UTF-8. Bytes from 0x80 up that
// are no valid UTF-8 reach the parser as they are, and Tcl 8.6 sets the variable to them
// unchanged; but a command that converts the value to characters and back (string map,
// append, a Tk entry's edit) turns each such byte into the UTF-8 form of its Latin-1
// character (0xff into C3 BF).
//
// Returns a new text from malloc (the caller frees it), or null when memory ran out or bytes is
// null with a length.
char *tcl_word_bytes(const char *bytes, std::size_t length);
