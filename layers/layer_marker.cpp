// Writing and reading the layer marker in an object's data text.
//
// The marker is the persistent form of membership: it lives in the scene file with the object,
// so its format is fixed by the files users already have. Only the first marker of a text counts.
#include "layers/layer_marker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layers/layer_table.h"
#include "layers/layer_walks.h"

namespace {

// Joins head and tail into a new NUL-terminated text from malloc, or null.
char *join(const char *head, std::size_t head_length, const char *tail, std::size_t tail_length) {
    auto *joined = static_cast<char *>(std::malloc(head_length + tail_length + 1));
    if (joined == nullptr)
        return nullptr;
    std::memcpy(joined, head, head_length);
    std::memcpy(joined + head_length, tail, tail_length);
    joined[head_length + tail_length] = '\0';
    return joined;
}

// The first marker in text, or null. A plain loop rather than strstr: the library's vectorised
// search reads whole blocks of 64 bytes from the text, mostly reaching into the next cache line
// (some other object's text, as a host allocates them); over a large scene that is a read from
// memory of its own for every member. A plain loop reads nothing past the text's end, and data
// texts are short.
const char *find_marker(const char *text) {
    for (const char *at = text; *at != '\0'; ++at) {
        std::size_t matched = 0;
        // Stops at the text's end too: the marker holds no NUL.
        while (matched < LAYER_MARKER_LENGTH && at[matched] == LAYER_MARKER[matched])
            ++matched;
        if (matched == LAYER_MARKER_LENGTH)
            return at;
    }
    return nullptr;
}

}  // namespace

MarkerEdit plan_marker_edit(const char *text, int layer) {
    const char digit = static_cast<char>('0' + layer);
    const char marker_with_digit[] = {'\n', '/', '/', 'd', 'l', 'a', 'y', 'e', 'r', digit};
    static_assert(sizeof(marker_with_digit) == 2 + LAYER_MARKER_LENGTH, "newline, marker, digit");

    MarkerEdit edit{MarkerEdit::kNoMemory, nullptr, 0, digit};
    if (const char *marker = find_marker(text)) {
        const std::size_t digit_offset = static_cast<std::size_t>(marker - text) + LAYER_MARKER_LENGTH;
        if (text[digit_offset] != '\0') {
            edit.kind = MarkerEdit::kSetDigit;
            edit.digit_offset = digit_offset;
            return edit;
        }
        // A bare marker ends the text: it only lacks its digit.
        edit.text = join(text, digit_offset, &digit, 1);
    } else {
        // No marker yet: a new line carrying it ends the text, even an empty one.
        edit.text = join(text, std::strlen(text), marker_with_digit, sizeof(marker_with_digit));
    }
    if (edit.text != nullptr)
        edit.kind = MarkerEdit::kReplaceText;
    return edit;
}

int parse_marker(const char *text) {
    if (text == nullptr)
        return -1;
    const char *marker = find_marker(text);
    if (marker == nullptr || marker[LAYER_MARKER_LENGTH] == '\0')
        return -1;
    return static_cast<signed char>(marker[LAYER_MARKER_LENGTH]) - '0';
}

void LayerTable::set_use_data(int flag) {
    if (flag != 0)
        std::printf("Using objects' Data element to store layer info\n");
    else
        std::printf("Not using objects' Data element to store layer info\n");
    const bool on = flag != 0;
    if (on == use_data_)
        return;
    if (!on && markers_prove_membership()) {
        // From here on a handle is all that makes a member. A live node whose object does not
        // carry its layer's marker was never one (its handle may name an object of a scene that
        // replaced the member's): it goes now, before it would count. Dead nodes stay, counted
        // until a walk meets them, as ever.
        walk_side_by_side(
            [this](const LayerNode *node) {
                return !is_live(node->object) || read_marker(node->object) == node->layer;
            },
            [](HostObject *, int) {}, [this](LayerNode *node) { remove_node(node->layer, node); });
    }
    use_data_ = on;
    // Turned on, the markers become the membership only once every member's has been written.
    marking_pending_ = on;
}

bool LayerTable::write_marker(HostObject *object, int layer) const {
    if (!is_live(object))
        return true;
    return record_marker(object, ac_object_get_data(object), layer);
}

bool LayerTable::record_marker(HostObject *object, char *text, int layer) const {
    if (text == nullptr) {
        // No data text at all: the marker alone.
        char bare[] = {'/', '/', 'd', 'l', 'a', 'y', 'e', 'r', static_cast<char>('0' + layer), '\0'};
        object_set_userdata(object, bare);
        return true;
    }
    MarkerEdit edit = plan_marker_edit(text, layer);
    switch (edit.kind) {
    case MarkerEdit::kSetDigit:
        // The host hands out the object's own text; one character changes, the length does not.
        // A digit that is right already is left alone: writing it would only dirty memory.
        if (text[edit.digit_offset] != edit.digit)
            text[edit.digit_offset] = edit.digit;
        return true;
    case MarkerEdit::kReplaceText:
        object_set_userdata(object, edit.text);
        std::free(edit.text);
        return true;
    case MarkerEdit::kNoMemory:
        break;
    }
    return false;
}

int LayerTable::read_marker(HostObject *object) const {
    return parse_marker(ac_object_get_data(object));
}
