// Argument conversion that is defined for every text.
#include "plugin/argument.h"

#include <climits>
#include <cstdlib>

int integer_argument(const char *text) {
    // strtol saturates at LONG_MIN/LONG_MAX instead of overflowing; clamp the rest to int.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
