// Compositions of the root text's lines that the tests and the fuzz targets use to state what a
// rename makes of a text in one call; the plug-in itself edits a line through its undo step.
#pragma once

#include <cstddef>

#include "layers/root_lines.h"

// root_text (may be null) with layer's (0..9) name set to clean_name (cleaned, not null): a name
// replaces the layer's first name line up to its line end, or is added as with_root_line adds a
// line; an empty name removes every name line of the layer, each noted in removed (when not
// null). Nothing to do (a layer out of range, an empty name for no text): a copy of root_text (an
// empty text for null). *changed (when not null) says whether the text differs. From malloc, or
// null when memory ran out.
char *with_layer_name(const char *root_text, int layer, const char *clean_name, bool *changed = nullptr,
                      RemovedRootLines *removed = nullptr);

// Layer's first name line, from its first byte to its line end; text null when there is none.
Piece find_layer_name_line(const char *root_text, int layer);

// root_text with layer's first name line made line (length bytes), or with it added.
char *with_layer_name_line(const char *root_text, int layer, const char *line, std::size_t length);

// root_text (not null) without layer's first name line.
char *without_first_layer_name(const char *root_text, int layer);

// True when layer's first name line in root_text holds exactly name (null: none).
bool layer_name_is(const char *root_text, int layer, const char *name);
