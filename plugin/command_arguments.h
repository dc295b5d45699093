// The strict conversions of the script commands beyond the first ten, which say what is wrong
// instead of guessing what was meant. (The first ten convert as the standard decimal conversion
// does, which stored scripts may rely on: see argument.h.)
#pragma once

// A layer: a whole number from 0 to 9, blanks around it allowed. True when text is one, *layer
// set; otherwise the user is told "layer : not a layer number: TEXT".
bool layer_argument(const char *text, int *layer);

// On or off, as Tcl reads a boolean: 1, 0, yes, no, true, false, on, off, in any case, blanks
// around it allowed. True when text is one, *on set; otherwise "layer : not on or off: TEXT".
bool on_off_argument(const char *text, bool *on);
