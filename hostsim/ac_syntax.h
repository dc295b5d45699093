// What the .ac reader and writer share: the slot lines that stand for the fields an object keeps
// in its own members (see ac_format.h), and small helpers that read one line of the format.
// Internal to the format's files; nothing outside hostsim/ac_*.cpp includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostsim::ac_syntax {

constexpr char kSlotMark = '\x01';
constexpr char kSlotSeparator = '\x02';

constexpr std::string_view kTypeSlot = "type";
constexpr std::string_view kNameSlot = "name";
constexpr std::string_view kDataSlot = "data";
constexpr std::string_view kHiddenSlot = "hidden";
constexpr std::string_view kKidsSlot = "kids";
constexpr std::string_view kRawSlot = "raw";

// No real count comes near this; it keeps arithmetic on counts far from overflow.
constexpr std::uint64_t kLargestCount = std::uint64_t{1} << 48;

// Blanks, and the line end a kept line carries.
inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view trim_right(std::string_view text) {
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

inline std::string_view trim_left(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    return text;
}

inline bool is_blank(std::string_view line) {
    return trim_left(line).empty();
}

// The length of the line end at the start of `text`: 2 for CR LF, 1 for LF or a lone CR, 0 for
// anything else.
inline std::size_t line_end_length(std::string_view text) {
    if (text.empty())
        return 0;
    if (text.front() == '\n')
        return 1;
    if (text.front() != '\r')
        return 0;
    return text.size() > 1 && text[1] == '\n' ? 2 : 1;
}

// The line end a kept line ends with ("\r\n", "\n", "\r"), empty when it has none.
inline std::string_view line_end_of(std::string_view line) {
    if (line.empty())
        return {};
    if (line.back() == '\r')
        return line.substr(line.size() - 1);
    if (line.back() != '\n')
        return {};
    bool crlf = line.size() > 1 && line[line.size() - 2] == '\r';
    return line.substr(line.size() - (crlf ? 2 : 1));
}

// The first word of a line, blanks before it skipped: the line's keyword.
inline std::string_view keyword_of(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && is_space(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !is_space(line[end]))
        ++end;
    return line.substr(start, end - start);
}

// What follows the keyword, without the blanks around it.
inline std::string_view argument_of(std::string_view line) {
    std::string_view keyword = keyword_of(line);
    std::size_t after = static_cast<std::size_t>(keyword.data() - line.data()) + keyword.size();
    return trim_right(trim_left(line.substr(after)));
}

// "AC3D" and one hex digit, the format version, after a UTF-8 byte order mark if there is one.
bool is_header(std::string_view line);

// A vertex or surface reference row starts with a number.
bool is_number_row(std::string_view line);

enum class CountStatus { kOk, kNegative, kNotNumber, kTooLarge };

// The count after a line's keyword; `count` is set only when the status is kOk.
CountStatus parse_count(std::string_view line, std::uint64_t &count);

// The count after a line's keyword, or nothing when it is not a plain count.
std::optional<std::uint64_t> count_in(std::string_view line);

// The format has no escapes, so the name runs from the first double quote to the last one on
// the line; without quotes it is the rest of the line.
std::string parse_name(std::string_view line);

// File text as an error message quotes it: bytes outside printable ASCII as \xNN, so that a file
// cannot send control sequences to a terminal, backslashes doubled, and cut after
// kMostQuotedBytes bytes with "..." after it.
constexpr std::size_t kMostQuotedBytes = 60;
std::string printable(std::string_view text);

// The type code of an OBJECT line's kind, or nothing for a kind the format does not have.
std::optional<int> type_of_kind(std::string_view kind);

// The kind written for a type code; the top object is always the world.
std::string_view kind_of_type(int type, bool is_world);

// A slot line: the slot's name and the file line it stands for.
std::string make_slot(std::string_view slot, std::string_view original);

// A file line kept as it is; one that happens to start like a slot is wrapped so the writer
// cannot mistake it for one.
std::string make_raw(std::string_view line);

}  // namespace hostsim::ac_syntax
