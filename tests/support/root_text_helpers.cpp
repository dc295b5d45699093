// Compositions of the root text's lines, for tests and fuzz targets.
#include "tests/support/root_text_helpers.h"

#include <cstdlib>
#include <cstring>

// Builds new root texts from an existing one by composing the root-line primitives under a layer's
// name key: setting or clearing a name, finding or replacing the first name line, dropping it, and
// comparing a layer's name. with_layer_name also reports whether its result differs, by comparing
// the built line with the existing first one.
char *with_layer_name(const char *root_text, int layer, const char *clean_name, bool *changed,
                      RemovedRootLines *removed) {
    bool differs = false;
    char *result = nullptr;
    // An out-of-range layer, a null name or an empty name for no text leaves nothing to do, so the
    // result is a plain copy.
    if (!is_layer(layer) || clean_name == nullptr || (clean_name[0] == '\0' && root_text == nullptr)) {
        result = copy_text(root_text);
    } else if (clean_name[0] == '\0') {
        // Passing false removes every name line of the layer, whereas without_first_layer_name
        // passes true.
        result = without_root_lines(root_text, RootLineKey::name(layer), false, &differs, removed);
    } else {
        std::size_t length = 0;
        char *line = make_name_line(layer, clean_name, &length);
        if (line == nullptr)
            return nullptr;
        const Piece found = find_root_line(root_text, RootLineKey::name(layer));
        // A layer with no name line yet always counts as changed.
        differs =
            found.bytes == nullptr || found.length != length || std::memcmp(found.bytes, line, length) != 0;
        result = with_root_line(root_text, RootLineKey::name(layer), line, length);
        std::free(line);
    }
    if (changed != nullptr)
        *changed = differs;
    return result;
}

Piece find_layer_name_line(const char *root_text, int layer) {
    return find_root_line(root_text, RootLineKey::name(layer));
}

char *with_layer_name_line(const char *root_text, int layer, const char *line, std::size_t length) {
    return with_root_line(root_text, RootLineKey::name(layer), line, length);
}

char *without_first_layer_name(const char *root_text, int layer) {
    if (!is_layer(layer))
        return copy_text(root_text);
    return without_root_lines(root_text, RootLineKey::name(layer), true, nullptr, nullptr);
}

bool layer_name_is(const char *root_text, int layer, const char *name) {
    const Piece found = find_layer_name(root_text, layer);
    if (found.bytes == nullptr || name == nullptr)
        return found.bytes == nullptr && name == nullptr;
    return found.length == std::strlen(name) && std::memcmp(found.bytes, name, found.length) == 0;
}
