// The strict conversions of the commands beyond the first ten.
#include "plugin/command_arguments.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "layers/messages.h"

namespace {

// text without the blanks around it: its first byte and its length.
void trimmed(const char *text, const char **start, std::size_t *length) {
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)) != 0)
        ++text;
    std::size_t end = std::strlen(text);
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0)
        --end;
    *start = text;
    *length = end;
}

// True when the length bytes at start are word (lower case), in any case.
bool is_word(const char *start, std::size_t length, const char *word) {
    if (std::strlen(word) != length)
        return false;
    for (std::size_t at = 0; at < length; ++at) {
        if (std::tolower(static_cast<unsigned char>(start[at])) != word[at])
            return false;
    }
    return true;
}

}  // namespace

bool layer_argument(const char *text, int *layer) {
    const char *start = nullptr;
    std::size_t length = 0;
    trimmed(text, &start, &length);
    // Leading zeros are a number all the same; more than one other digit is no layer.
    std::size_t first = 0;
    while (first + 1 < length && start[first] == '0')
        ++first;
    const bool one_digit = length > 0 && length - first == 1 && start[first] >= '0' && start[first] <= '9';
    bool all_digits = length > 0;
    for (std::size_t at = 0; at < length; ++at)
        all_digits = all_digits && start[at] >= '0' && start[at] <= '9';
    if (!one_digit || !all_digits) {
        tell("layer : not a layer number: %s", text);
        return false;
    }
    *layer = start[first] - '0';
    return true;
}

bool on_off_argument(const char *text, bool *on) {
    const char *start = nullptr;
    std::size_t length = 0;
    trimmed(text, &start, &length);
    const char *const words[][2] = {{"1", "0"}, {"yes", "no"}, {"true", "false"}, {"on", "off"}};
    for (const auto &pair : words) {
        for (int which = 0; which < 2; ++which) {
            if (is_word(start, length, pair[which])) {
                *on = which == 0;
                return true;
            }
        }
    }
    tell("layer : not on or off: %s", text);
    return false;
}
