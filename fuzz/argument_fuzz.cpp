// Fuzzes the conversion of a script command's argument text to a number.
//
// The input, NUL bytes dropped, is the argument text (the host hands the
// handler a C string). integer_argument must:
//  - never be undefined (the sanitizers watch every run);
//  - give what the standard conversion gives wherever that is defined, that is
//  wherever the
//    number read fits an int: strtoll without a range error, and atoi, agree
//    with it;
//  - saturate at INT_MIN / INT_MAX where it is not;
//  - in every case equal an independent reading done here in 128-bit
//  arithmetic.
// Any difference aborts with a message.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugin/argument.h"

namespace {

void require(bool condition, const char *what, const std::string &text) {
    if (condition)
        return;
    std::fprintf(stderr, "argument_fuzz: %s for the text \"%s\"\n", what, text.c_str());
    std::abort();
}

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The decimal number at the start of text, read by hand: white space, an
// optional sign, digits; clamped to the int range. The magnitude stops growing
// once far beyond it, so nothing overflows.
int independent_reading(const std::string &text) {
    std::size_t at = 0;
    while (at < text.size() && is_c_space(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    __int128 magnitude = 0;
    const __int128 far_beyond = static_cast<__int128>(1) << 70;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (magnitude < far_beyond)
            magnitude = magnitude * 10 + (text[at] - '0');
    }
    const __int128 value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            text.push_back(static_cast<char>(bytes[i]));
    }

    const int converted = integer_argument(text.c_str());
    require(converted == independent_reading(text), "differs from the independent reading", text);

    errno = 0;
    const long long standard = std::strtoll(text.c_str(), nullptr, 10);
    const bool out_of_long_long = errno == ERANGE;
    if (!out_of_long_long && standard >= INT_MIN && standard <= INT_MAX) {
        // Where the standard conversions are defined, the answer is theirs.
        require(converted == static_cast<int>(standard), "differs from strtoll", text);
        require(converted == std::atoi(text.c_str()), "differs from atoi", text);
        return 0;
    }
    // Beyond the int range: saturated on the side of the sign.
    const bool negative = out_of_long_long ? standard == LLONG_MIN : standard < 0;
    require(converted == (negative ? INT_MIN : INT_MAX), "does not saturate", text);
    return 0;
}
