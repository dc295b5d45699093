// Reading single lines of the .ac format, for the reader and the writer alike.
#include "hostsim/ac_syntax.h"

#include "hostsim/ac_format.h"

namespace hostsim::ac_syntax {

bool is_header(std::string_view line) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        line.remove_prefix(kByteOrderMark.size());
    if (line.size() < 5 || line.substr(0, 4) != "AC3D")
        return false;
    char version = line[4];
    return (version >= '0' && version <= '9') || (version >= 'a' && version <= 'f') ||
           (version >= 'A' && version <= 'F');
}

bool is_number_row(std::string_view line) {
    line = trim_left(line);
    if (line.empty())
        return false;
    char first = line.front();
    if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.')
        return true;
    auto starts_with_word = [&](std::string_view word) {
        if (line.size() < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = line[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    return starts_with_word("nan") || starts_with_word("inf");
}

CountStatus parse_count(std::string_view line, std::uint64_t &count) {
    std::string_view digits = argument_of(line);
    // A minus followed by a digit is reported as negative before any other check, so "-5" gives
    // kNegative, while "-" alone or "-x" falls through to kNotNumber.
    if (digits.size() > 1 && digits.front() == '-' && digits[1] >= '0' && digits[1] <= '9')
        return CountStatus::kNegative;
    if (digits.empty())
        return CountStatus::kNotNumber;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return CountStatus::kNotNumber;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // The bound is checked after every digit, so the value never exceeds 2^48 before the next
        // multiply by ten and cannot wrap; for example 2^48 + 1 stops with kTooLarge. On any
        // failure `count` is left as it was.
        if (value > kLargestCount)
            return CountStatus::kTooLarge;
    }
    count = value;
    return CountStatus::kOk;
}

std::optional<std::uint64_t> count_in(std::string_view line) {
    std::uint64_t count = 0;
    // Every status other than kOk, whether negative, not a number or too large, becomes nothing.
    if (parse_count(line, count) != CountStatus::kOk)
        return std::nullopt;
    return count;
}

std::string parse_name(std::string_view line) {
    std::string_view text = argument_of(line);
    std::size_t first = text.find('"');
    if (first == std::string_view::npos)
        return std::string(text);
    std::size_t last = text.rfind('"');
    // With a single quote the name is everything after it, so `name "abc` gives abc; with two or
    // more, inner quotes stay, so `name "a"b"` gives a"b.
    if (last == first)
        return std::string(text.substr(first + 1));
    return std::string(text.substr(first + 1, last - first - 1));
}

std::string printable(std::string_view text) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    std::string shown;
    // The limit counts input bytes, not output characters, so an escaped text can come out up to
    // four times longer.
    for (std::size_t i = 0; i < text.size() && i < kMostQuotedBytes; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            shown += static_cast<char>(byte);
        } else {
            shown += "\\x";
            shown += kHexDigits[byte >> 4];
            shown += kHexDigits[byte & 0xf];
        }
    }
    // The marker is added only when bytes were actually cut off, so a text of exactly
    // kMostQuotedBytes bytes shows no "...".
    if (text.size() > kMostQuotedBytes)
        shown += "...";
    return shown;
}

std::optional<int> type_of_kind(std::string_view kind) {
    if (kind == "world")
        return kAcWorld;
    if (kind == "poly")
        return kAcPoly;
    if (kind == "group")
        return kAcGroup;
    if (kind == "light")
        return kAcLight;
    return std::nullopt;
}

std::string_view kind_of_type(int type, bool is_world) {
    // The world flag wins over the type code, so the top object is written as world even if its
    // code says otherwise.
    if (is_world)
        return "world";
    switch (type) {
    case kAcWorld:
        return "world";
    case kAcGroup:
        return "group";
    case kAcLight:
        return "light";
    // Any code that is not world, group or light, unknown ones included, is written as poly.
    default:
        return "poly";
    }
}

std::string make_slot(std::string_view slot, std::string_view original) {
    std::string line;
    // The 2 is room for the one-byte slot mark and the one-byte separator.
    line.reserve(2 + slot.size() + original.size());
    line += kSlotMark;
    line += slot;
    line += kSlotSeparator;
    line += original;
    return line;
}

std::string make_raw(std::string_view line) {
    // Such a line becomes a raw slot, which the writer emits unchanged as the original line.
    if (!line.empty() && line.front() == kSlotMark)
        return make_slot(kRawSlot, line);
    return std::string(line);
}

}  // namespace hostsim::ac_syntax
