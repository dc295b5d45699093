// Converting a script command's argument text to a number.
#pragma once

// The integer at the start of text, read as the standard decimal conversion reads it (leading
// white space, an optional sign, digits up to the first non-digit; no digits give 0), except
// that a value beyond the range of int saturates at INT_MIN or INT_MAX instead of being undefined.
int integer_argument(const char *text);
