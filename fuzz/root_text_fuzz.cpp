// Fuzzes the root text's lines: reading every line of a text in any line-end convention, taking
// the plug-in's lines of one key out, the user's edits in between, and putting them back.
//
// The input: byte 0 picks the key (byte % 3: a name, a lock or a state line; byte / 3 % 10 the
// layer); the bytes up to the first NUL after it are the root's data text; what follows is a run
// of edits, each an opcode byte, two bytes of position and, for an insertion, the bytes up to the
// next NUL. Every text is handed over in a heap block of exactly its length, so that a read past
// its end is a sanitizer report. Checked:
//  - reading the lines covers the text: each line starts where the one before ended, past its
//    line end, and the last ends at the text's end;
//  - the removal takes out every line of the key and nothing else: none is left;
//  - put back into the text it left, unchanged, the lines give back the text, byte for byte;
//  - put back into the text after the edits: every byte of the edited text is still there, in
//    order, and each removed line is back on a line of its own (it reads as a whole line as often
//    as the edited text holds it plus the times it was removed).
// Any violated property aborts with a message, as does any sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "layers/root_lines.h"

namespace {

void require(bool condition, const char *what) {
    if (condition)
        return;
    std::fprintf(stderr, "root_text_fuzz: %s\n", what);
    std::abort();
}

// A text in a block of exactly its length plus the NUL.
struct ExactText {
    explicit ExactText(const std::string &text) : bytes(static_cast<char *>(std::malloc(text.size() + 1))) {
        require(bytes != nullptr, "out of memory");
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
    ~ExactText() { std::free(bytes); }
    ExactText(const ExactText &) = delete;
    ExactText &operator=(const ExactText &) = delete;
    char *bytes;
};

std::string taken(char *text) {
    require(text != nullptr, "out of memory");
    std::string result(text);
    std::free(text);
    return result;
}

// The lines of text without their line ends, as text_lines.h reads them.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n' && text[at] != '\r') {
            lines.back() += text[at];
            continue;
        }
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        lines.emplace_back();
    }
    return lines;
}

bool is_subsequence(const std::string &part, const std::string &whole) {
    std::size_t at = 0;
    for (const char byte : whole) {
        if (at < part.size() && part[at] == byte)
            ++at;
    }
    return at == part.size();
}

void check_lines_cover(const char *text) {
    std::size_t expected = 0;
    const std::size_t length = std::strlen(text);
    bool last = false;
    for_each_root_line(text, [text, &expected, &last, length](const RootLine &line) {
        require(line.start == expected, "a line starts where the one before ended");
        require(line.end >= line.start && line.end <= length, "a line ends inside the text");
        if (line.kind == RootLine::kName || line.kind == RootLine::kState)
            require(line.name_start <= line.name_end && line.name_end == line.end,
                    "a name ends at its line's end");
        expected = line.end + line_end_length(text, line.end);
        last = text[line.end] == '\0';
        return true;
    });
    require(last, "the last line ends at the text's end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const int kind = data[0] % 3;
    const int layer = data[0] / 3 % 10;
    std::size_t at = 1;
    std::string root;
    while (at < size && data[at] != 0)
        root += static_cast<char>(data[at++]);
    ++at;

    const ExactText original(root);
    check_lines_cover(original.bytes);

    // The key: a state's name is the first state line's, as it reads.
    std::string state = "S";
    bool first = true;
    for_each_layer_state(original.bytes, [&state, &first](const LayerState &found) {
        CleanName name;
        clean_name_into(found.name.bytes, found.name.length, name);
        if (first)
            state = name.text;
        first = false;
    });
    const RootLineKey key = kind == 0   ? RootLineKey::name(layer)
                            : kind == 1 ? RootLineKey::lock(layer)
                                        : RootLineKey::state_named(state.c_str());

    RemovedRootLines removed;
    bool changed = false;
    const std::string left = taken(without_root_lines(original.bytes, key, false, &changed, &removed));
    const ExactText left_text(left);
    check_lines_cover(left_text.bytes);
    require(find_root_line(left_text.bytes, key).bytes == nullptr, "no line of the key is left");
    require(changed == (left != root), "the changed flag tells");
    require(removed.size() > 0 || !changed, "what went is noted");
    require(taken(removed.restored_into(left_text.bytes)) == root, "the unchanged text gets back every byte");

    // The removed lines: every line of the key.
    std::map<std::string, int> gone;
    for_each_root_line(original.bytes, [&original, &key, &gone](const RootLine &line) {
        if (key.matches(original.bytes, line))
            ++gone[std::string(original.bytes + line.start, line.end - line.start)];
        return true;
    });

    // The user's edits.
    std::string edited = left;
    while (at + 3 <= size) {
        const std::uint8_t opcode = data[at];
        const std::size_t position =
            (static_cast<std::size_t>(data[at + 1]) << 8 | data[at + 2]) % (edited.size() + 1);
        at += 3;
        if (opcode % 2 == 0) {
            std::string inserted;
            while (at < size && data[at] != 0)
                inserted += static_cast<char>(data[at++]);
            ++at;
            edited.insert(position, inserted);
        } else {
            edited.erase(position, opcode / 2 % 16);
        }
    }
    const ExactText edited_text(edited);
    const std::string back = taken(removed.restored_into(edited_text.bytes));
    require(is_subsequence(edited, back), "every byte the user wrote is still there, in order");
    std::map<std::string, int> lines_back;
    for (const std::string &line : lines_of(back))
        ++lines_back[line];
    std::map<std::string, int> lines_edited;
    for (const std::string &line : lines_of(edited))
        ++lines_edited[line];
    for (const auto &[line, count] : gone) {
        // A removed line is the key's own line; the user may have written the same line again.
        require(lines_back[line] >= lines_edited[line] + count,
                "a removed line is back on a line of its own");
    }
    return 0;
}
