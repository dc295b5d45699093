// Layer names in the root's data text: what a typed name becomes, which line holds a layer's
// name, and what a rename or a removal leaves of the text around that line.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "layers/layer_marker.h"
#include "layers/root_lines.h"
#include "tests/support/owned_text.h"
#include "tests/support/root_text_helpers.h"

namespace {

std::string cleaned(const char *typed) {
    const Owned name(clean_layer_name(typed));
    EXPECT_NE(name.text, nullptr);
    return name.text != nullptr ? name.text : "";
}

// ---------------------------------------------------------------------------------------------
// Cleaning

struct CleanCase {
    const char *what;
    std::string typed;
    std::string expected;
};

// Failures name the case, not its bytes.
void PrintTo(const CleanCase &value, std::ostream *out) {
    *out << value.what;
}

const std::string a100(100, 'a');

const CleanCase clean_cases[] = {
    {"empty", "", ""},
    {"plain", "Wings and tail", "Wings and tail"},
    {"only spaces", " \t\r\n ", ""},
    {"trimmed", "  \tWings \r\n", "Wings"},
    {"line breaks and tabs become spaces", "a\nb\r\nc\td", "a b  c d"},
    {"inner spaces kept", "a   b", "a   b"},
    {"Tcl's characters are only text", "[exec touch /tmp/x] $x {\\\"", "[exec touch /tmp/x] $x {\\\""},
    {"a marker loses a slash", "parts //dlayer3", "parts /dlayer3"},
    {"a marker at the start", "//dlayer", "/dlayer"},
    {"a dropped slash makes another marker", "///dlayer", "/dlayer"},
    {"many slashes", "//////dlayer9", "/dlayer9"},
    {"two markers", "//dlayer1//dlayer2", "/dlayer1/dlayer2"},
    {"a marker across a tab stays broken", "/\t/dlayer", "/ /dlayer"},
    {"other case is no marker", "//DLAYER", "//DLAYER"},
    {"100 bytes kept", a100, a100},
    {"101 bytes cut to 100", a100 + "b", a100},
    {"trailing space after the cut goes", std::string(99, 'a') + " b", std::string(99, 'a')},
    {"leading spaces do not count", "   " + a100 + "   ", a100},
};

class CleanTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTest, GivesTheExpectedName) {
    EXPECT_EQ(cleaned(GetParam().typed.c_str()), GetParam().expected) << GetParam().what;
}

TEST(LayerNames, ANullTypedTextIsAnEmptyName) {
    EXPECT_EQ(cleaned(nullptr), "");
}

INSTANTIATE_TEST_SUITE_P(LayerNames, CleanTest, ::testing::ValuesIn(clean_cases),
                         [](const auto &test) { return "case" + std::to_string(test.index); });

// Where a cut falls in a name of multi-byte characters: `pad` ASCII bytes and then `character`
// over and over (just once when `once`), cut to 100 bytes; the result keeps `kept` bytes.
struct CutCase {
    const char *what;
    std::size_t pad;
    std::string character;
    std::size_t kept;
    bool once = false;
};

// Failures name the case, not its bytes.
void PrintTo(const CutCase &value, std::ostream *out) {
    *out << value.what;
}

const CutCase cut_cases[] = {
    {"two-byte character ending at 100", 98, "\xc3\xa9", 100},
    {"two-byte character across 100", 99, "\xc3\xa9", 99},
    {"three-byte character across 100", 98, "\xe2\x82\xac", 98},
    {"three-byte character across 100, one in", 99, "\xe2\x82\xac", 99},
    {"four-byte character across 100", 97, "\xf0\x9f\x98\x80", 97},
    {"four-byte character ending at 100", 96, "\xf0\x9f\x98\x80", 100},
    // Tcl 8.6's form of U+1F600: a high and a low surrogate, six bytes that stay together.
    {"surrogate pair across 100", 97, "\xed\xa0\xbd\xed\xb8\x80", 97},
    {"surrogate pair ending at 100", 94, "\xed\xa0\xbd\xed\xb8\x80", 100},
    {"surrogate pair across 100, half in", 95, "\xed\xa0\xbd\xed\xb8\x80", 95},
    // Invalid UTF-8: each such byte is a character of its own, so the cut keeps all 100.
    {"lone continuation bytes", 98, "\x80", 100},
    {"lone 0xff bytes", 99, "\xff", 100},
    {"a lead byte with no continuation", 99, "\xe2z", 100},
    {"an overlong form", 99, "\xc0\xaf", 100},
    {"a lone low surrogate", 99, "\xed\xb0\x80", 99},
    // Forms that look like a sequence but are not one, at the limit: each byte stands alone.
    {"an overlong three-byte form", 98, "\xe0\x80\xaf", 100},
    {"the smallest three-byte form after the overlong ones", 98, "\xe0\xa0\x80", 98},
    {"an overlong four-byte form", 97, "\xf0\x80\x80\xaf", 100},
    {"a four-byte form past U+10FFFF", 97, "\xf4\x90\x80\x80", 100},
    {"a three-byte form cut short by a letter", 98, "\xe2\x82z", 100},
    // A surrogate's 3-byte form is one character; only a high one and a low one make a pair.
    {"lone low surrogates, one ending at 100", 97, "\xed\xb0\x80", 100},
    {"lone high surrogates, one ending at 100", 97, "\xed\xa0\xbd", 100},
    {"a surrogate pair that ends the text across 100", 97, "\xed\xa0\xbd\xed\xb8\x80", 97, true},
};

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, CutsAtACharacterBoundary) {
    const CutCase &cut = GetParam();
    std::string typed(cut.pad, 'p');
    do
        typed += cut.character;
    while (!cut.once && typed.size() < 120);
    const std::string name = cleaned(typed.c_str());
    EXPECT_EQ(name.size(), cut.kept) << cut.what;
    EXPECT_EQ(name, typed.substr(0, cut.kept)) << cut.what;
}

INSTANTIATE_TEST_SUITE_P(LayerNames, CutTest, ::testing::ValuesIn(cut_cases),
                         [](const auto &test) { return "case" + std::to_string(test.index); });

TEST(LayerNames, ANameFullOfMarkersKeepsNone) {
    std::string typed;
    for (int i = 0; i < 40; ++i)
        typed += i % 3 == 0 ? "///dlayer" : "//dlayer";
    const std::string name = cleaned(typed.c_str());
    EXPECT_EQ(name.find(LAYER_MARKER), std::string::npos) << name;
    EXPECT_LE(name.size(), LAYER_NAME_MAX_BYTES);
    // A marker only the cut would complete is no marker: a cut never adds bytes.
    const std::string at_the_edge = std::string(92, 'x') + "//dlayer5";
    EXPECT_EQ(cleaned(at_the_edge.c_str()), std::string(92, 'x') + "/dlayer");
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
    const char *what;
    const char *root;
    int layer;
    const char *expected;  // null: no name line
};

// Failures name the case, not its bytes.
void PrintTo(const ReadCase &value, std::ostream *out) {
    *out << value.what;
}

const ReadCase read_cases[] = {
    {"null text", nullptr, 3, nullptr},
    {"empty text", "", 3, nullptr},
    {"the only line", "//layername3 Wings and tail", 3, "Wings and tail"},
    {"another layer's line", "//layername4 Wheels", 3, nullptr},
    {"among other layers", "//layername2 Two\n//layername3 Three\n//layername4 Four\n", 3, "Three"},
    {"after other text", "notes\n//layername3 Wings", 3, "Wings"},
    {"CRLF line", "notes\r\n//layername3 Wings\r\nmore\r\n", 3, "Wings"},
    {"CRLF at the text's end", "//layername3 Wings\r\n", 3, "Wings"},
    {"a CR at the text's end is a line end", "//layername3 Wings\r", 3, "Wings"},
    {"a CR ends the line", "//layername3 Wings\r\r\n", 3, "Wings"},
    {"no space before a CR at the end", "//layername3\r", 3, ""},
    {"a lone CR after the digit: an empty name", "//layername3\rWings", 3, ""},
    {"a lone CR ends the name", "//layername3 a\rb\n", 3, "a"},
    {"no space: empty name", "//layername3", 3, ""},
    {"no space before a line end", "//layername3\nnext", 3, ""},
    {"no space before CRLF", "//layername3\r\n", 3, ""},
    {"a space and nothing", "//layername3 \r\n", 3, ""},
    {"more spaces belong to the name", "//layername3   x ", 3, "  x "},
    {"two digits is no name line", "//layername31 x", 3, nullptr},
    {"letter after the digit", "//layername3x", 3, nullptr},
    {"layer 1 is not layer 12", "//layername12x\n//layername1 One", 1, "One"},
    {"not at a line start", "x //layername3 Wings", 3, nullptr},
    {"after a lone CR is a line start", "x\r//layername3 Wings", 3, "Wings"},
    {"indented is no name line", " //layername3 Wings", 3, nullptr},
    {"the first line counts", "//layername3 First\n//layername3 Second", 3, "First"},
    {"a false line before the real one", "//layername3x\n//layername3 Real", 3, "Real"},
    {"layer 0", "//layername0 Zero", 0, "Zero"},
    {"layer 9", "//layername9 Nine", 9, "Nine"},
    {"layer out of range", "//layername3 Three", 10, nullptr},
    {"negative layer", "//layername3 Three", -1, nullptr},
    {"bytes beyond ASCII", "//layername5 \xc3\xa9t\xc3\xa9 \xff", 5, "\xc3\xa9t\xc3\xa9 \xff"},
};

class ReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, FindsTheFirstNameLineOfTheLayer) {
    const ReadCase &read = GetParam();
    const Piece name = find_layer_name(read.root, read.layer);
    if (read.expected == nullptr) {
        EXPECT_EQ(name.bytes, nullptr) << read.what;
        EXPECT_EQ(name.length, 0U) << read.what;
        return;
    }
    ASSERT_NE(name.bytes, nullptr) << read.what;
    EXPECT_EQ(std::string(name.bytes, name.length), read.expected) << read.what;
}

INSTANTIATE_TEST_SUITE_P(LayerNames, ReadTest, ::testing::ValuesIn(read_cases),
                         [](const auto &test) { return "case" + std::to_string(test.index); });

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteCase {
    const char *what;
    const char *root;
    int layer;
    const char *name;
    const char *expected;
    bool changed;
};

// Failures name the case, not its bytes.
void PrintTo(const WriteCase &value, std::ostream *out) {
    *out << value.what;
}

const WriteCase write_cases[] = {
    // Adding.
    {"no text: the line alone", nullptr, 3, "Wings", "//layername3 Wings", true},
    {"empty text: a newline and the line", "", 3, "Wings", "\n//layername3 Wings", true},
    {"after text", "notes", 3, "Wings", "notes\n//layername3 Wings", true},
    {"after a final newline", "notes\n", 3, "Wings", "notes\n\n//layername3 Wings", true},
    {"after a CRLF text, in its convention", "a\r\nb\r\n", 3, "Wings", "a\r\nb\r\n\r\n//layername3 Wings",
     true},
    {"after a marker", "//dlayer2", 7, "Seven", "//dlayer2\n//layername7 Seven", true},
    {"other layers stay", "//layername2 Two", 3, "Three", "//layername2 Two\n//layername3 Three", true},
    {"beside junk", "//layername31 x", 3, "Three", "//layername31 x\n//layername3 Three", true},
    {"after a lone-CR text, in its convention", "a\rb", 5, "X", "a\rb\r//layername5 X", true},
    {"after a mixed text, in the convention most lines end with", "a\nb\r\nc\r\n", 5, "X",
     "a\nb\r\nc\r\n\r\n//layername5 X", true},
    {"a tie goes to the first line's", "a\rb\nc", 5, "X", "a\rb\nc\r//layername5 X", true},
    {"a tie without the first line's goes to the one that comes first", "a\r\nb\rc\nd\re\nf", 5, "X",
     "a\r\nb\rc\nd\re\nf\r//layername5 X", true},
    {"a newline text ending in a lone CR: CRLF, as a newline would join that CR", "a\nb\nc\r", 5, "X",
     "a\nb\nc\r\r\n//layername5 X", true},
    {"a text of one CR", "\r", 5, "X", "\r\r//layername5 X", true},
    // Replacing.
    {"the only line", "//layername3 Old", 3, "New", "//layername3 New", true},
    {"between others", "//layername2 Two\n//layername3 Old\n//layername4 Four", 3, "New",
     "//layername2 Two\n//layername3 New\n//layername4 Four", true},
    {"its CRLF stays", "a\r\n//layername3 Old\r\nb\r\n", 3, "New", "a\r\n//layername3 New\r\nb\r\n", true},
    {"no space", "//layername3\nrest", 3, "New", "//layername3 New\nrest", true},
    {"no space before CRLF", "//layername3\r\nrest", 3, "New", "//layername3 New\r\nrest", true},
    {"a CR at the text's end stays", "//layername3 Old\r", 3, "New", "//layername3 New\r", true},
    {"in a lone-CR text every other line stays",
     "//layername3 Wings\r//layername4 Tail\rexported by OldMacTool 2.1\r", 3, "Fuselage",
     "//layername3 Fuselage\r//layername4 Tail\rexported by OldMacTool 2.1\r", true},
    {"only the first of several", "//layername3 A\n//layername3 B", 3, "New",
     "//layername3 New\n//layername3 B", true},
    {"the same name again", "x\n//layername3 Same\r\ny", 3, "Same", "x\n//layername3 Same\r\ny", false},
    {"the same name with extra spaces", "//layername3  Same", 3, "Same", "//layername3 Same", true},
    // Removing.
    {"no text, no name", nullptr, 3, "", "", false},
    {"no name line", "notes\n", 3, "", "notes\n", false},
    {"another layer's line stays", "//layername4 Four", 3, "", "//layername4 Four", false},
    {"the line alone", "//layername3 Old", 3, "", "", true},
    {"the line and the newline after it", "//layername3 Old\nrest", 3, "", "rest", true},
    {"the line and the CRLF after it", "a\r\n//layername3 Old\r\nb", 3, "", "a\r\nb", true},
    {"a last line and the newline before it", "notes\n//layername3 Old", 3, "", "notes", true},
    {"what adding to an empty text made", "\n//layername3 Old", 3, "", "", true},
    {"what adding after a newline made", "notes\n\n//layername3 Old", 3, "", "notes\n", true},
    {"the last line ending in a newline", "notes\n//layername3 Old\n", 3, "", "notes\n", true},
    {"between others", "//layername2 Two\n//layername3 Old\n//layername4 Four", 3, "",
     "//layername2 Two\n//layername4 Four", true},
    {"every line of the layer", "//layername3 A\nx\n//layername3 B\n//layername3 C", 3, "", "x", true},
    {"an empty name line", "//layername3\nrest", 3, "", "rest", true},
    {"a line between lone CRs", "x\r//layername3 A\ry", 3, "", "x\ry", true},
    {"a last line after a CRLF", "x\r\n//layername3 A", 3, "", "x", true},
    // Out of range: nothing.
    {"layer 10", "notes", 10, "Ten", "notes", false},
};

class WriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTest, ChangesOnlyTheLayersLine) {
    const WriteCase &write = GetParam();
    bool changed = !write.changed;
    const Owned result(with_layer_name(write.root, write.layer, write.name, &changed));
    ASSERT_NE(result.text, nullptr) << write.what;
    EXPECT_EQ(std::string(result.text), write.expected) << write.what;
    EXPECT_EQ(changed, write.changed) << write.what;
    // Without the flag, the same text.
    const Owned again(with_layer_name(write.root, write.layer, write.name));
    ASSERT_NE(again.text, nullptr);
    EXPECT_STREQ(again.text, result.text);
    // The root text is read, never written.
    if (write.root != nullptr) {
        EXPECT_NE(static_cast<const char *>(result.text), write.root);
    }
}

INSTANTIATE_TEST_SUITE_P(LayerNames, WriteTest, ::testing::ValuesIn(write_cases),
                         [](const auto &test) { return "case" + std::to_string(test.index); });

TEST(LayerNames, ANameWrittenReadsBackAndItsRemovalRestoresTheText) {
    const char *roots[] = {
        "",          "notes",         "notes\n", "a\r\nb\r\n", "//layername2 Two\n//layername4 Four",
        "//dlayer1", "rfirst\nsec\r", "a\r"};
    for (const char *root : roots) {
        for (int layer = 0; layer < 10; ++layer) {
            if (find_layer_name(root, layer).bytes != nullptr)
                continue;
            const Owned named(with_layer_name(root, layer, "A name"));
            ASSERT_NE(named.text, nullptr);
            const Piece name = find_layer_name(named.text, layer);
            ASSERT_NE(name.bytes, nullptr) << root;
            EXPECT_EQ(std::string(name.bytes, name.length), "A name") << root;
            const Owned removed(with_layer_name(named.text, layer, ""));
            ASSERT_NE(removed.text, nullptr);
            EXPECT_STREQ(removed.text, root) << layer;
        }
    }
}

// What an undone removal puts back: every line where it stood, byte for byte, whatever the line
// ends, however many lines the layer had and wherever they stood.
TEST(LayerNames, RemovedLinesGoBackWhereTheyStood) {
    const char *roots[] = {
        "//layername3 A",
        "notes\n//layername3 A",
        "//layername3 A\nx\n//layername3 B\n//layername3 C",
        "a\r\n//layername3 Old\r\nb\r\n",
        "x\r//layername3 A\ry\r//layername3 B",
        "//layername3 A\n//layername3 B\n",
        "\n//layername3 A",
        "p\n//layername3 A\r\n//layername3 B\rq",
        // The same line twice: each goes back after its own.
        "a x\n//layername3 B\nmid\na x\n//layername3 B\nend",
        // A last line taking the LF of a line removed before it, in a text that also has CR LF.
        "head\r\nx\n//layername3 B\n//layername3 C",
        // A lone CR before the line and an empty LF line after it: they must not meet as CR LF.
        "r\r//layername3 A\n\nb",
        "k\r\r\r//layername3 A\n\n\ni",
    };
    for (const char *root : roots) {
        RemovedRootLines removed;
        bool changed = false;
        const Owned without(with_layer_name(root, 3, "", &changed, &removed));
        ASSERT_NE(without.text, nullptr);
        EXPECT_TRUE(changed) << root;
        EXPECT_EQ(find_layer_name(without.text, 3).bytes, nullptr) << root;
        const Owned back(removed.restored_into(without.text));
        ASSERT_NE(back.text, nullptr);
        EXPECT_STREQ(back.text, root);
    }
}

// Lines added to the text since the removal stay, and the removed line goes back at its line.
TEST(LayerNames, RemovedLinesGoBackAmongLinesAddedSince) {
    RemovedRootLines removed;
    const Owned without(with_layer_name("a\n//layername3 A\nb", 3, "", nullptr, &removed));
    ASSERT_NE(without.text, nullptr);
    EXPECT_STREQ(without.text, "a\nb");
    const Owned back(removed.restored_into("a\nb\nchecked by QA"));
    ASSERT_NE(back.text, nullptr);
    EXPECT_STREQ(back.text, "a\n//layername3 A\nb\nchecked by QA");
    // Lines put in front: it goes back after the line it came after, not at its old number.
    const Owned after(removed.restored_into("new\nlines\na\nb"));
    ASSERT_NE(after.text, nullptr);
    EXPECT_STREQ(after.text, "new\nlines\na\n//layername3 A\nb");
    // The line it came after gone: at its number again.
    const Owned numbered(removed.restored_into("x\ny\nz"));
    ASSERT_NE(numbered.text, nullptr);
    EXPECT_STREQ(numbered.text, "x\n//layername3 A\ny\nz");
}

// A removed line put back into a text edited since: between the lines it stood between, in their
// order; beside one of them when the pair is gone; at the end, on a line of its own, when it was
// the text's only line. Every byte the user wrote stays.
struct PutBackCase {
    const char *what;
    const char *root;
    const char *edited;
    const char *expected;
};

void PrintTo(const PutBackCase &value, std::ostream *out) {
    *out << value.what;
}

const PutBackCase put_back_cases[] = {
    {"the only line, the user wrote a line", "//layername3 Wings", "notes", "notes\n//layername3 Wings"},
    {"the only line, CR LF text", "//layername3 Wings", "notes\r\nmore",
     "notes\r\nmore\r\n//layername3 Wings"},
    {"the only line, a text ending in a line end", "//layername3 Wings", "notes\n",
     "notes\n//layername3 Wings"},
    {"the only line, the text emptied", "//layername3 Wings", "", "//layername3 Wings"},
    {"a last line after a blank line that repeats", "title\n\nnotes\n\n//layername3 Wings",
     "title\nby me\n\nnotes\n", "title\nby me\n\nnotes\n\n//layername3 Wings"},
    {"between blank lines that repeat", "head\n\n//layername3 Wings\n\nbody\n\ntail",
     "intro\n\nhead\n\n\nbody\n\ntail", "intro\n\nhead\n\n//layername3 Wings\n\nbody\n\ntail"},
    {"the text now ends in a line end", "a\n//layername3 X\nb", "a\n", "a\n//layername3 X\n"},
    {"a last line, the text now ends in a line end", "a\n//layername3 X", "a\n", "a\n//layername3 X\n"},
    {"the line after it gone", "a\n//layername3 X\nb", "a\nc", "a\n//layername3 X\nc"},
    {"the line before it gone", "a\n//layername3 X\nb", "c\nb", "c\n//layername3 X\nb"},
    {"a lone CR never meets a LF", "a\n//layername3 X\rb", "a\n\nb", "a\n//layername3 X\r\n\nb"},
};

class PutBackTest : public ::testing::TestWithParam<PutBackCase> {};

TEST_P(PutBackTest, LandsOnALineOfItsOwnBetweenItsNeighbours) {
    const PutBackCase &put = GetParam();
    RemovedRootLines removed;
    const Owned without(with_layer_name(put.root, 3, "", nullptr, &removed));
    ASSERT_NE(without.text, nullptr);
    const Owned back(removed.restored_into(put.edited));
    ASSERT_NE(back.text, nullptr);
    EXPECT_STREQ(back.text, put.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PutBackTest, ::testing::ValuesIn(put_back_cases));

// A state line's name is read as the dialog lists it, cleaned: what is listed is found.
TEST(RootLines, AStateIsFoundByTheNameItIsListedBy) {
    const char *const texts[] = {
        "notes\n//layerstate S--------- ---------- Review ",
        "//layerstate S--------- ---------- \tReview\r\nx",
        "//layerstate S--------- ---------- Review",
    };
    for (const char *text : texts) {
        const LayerState state = find_layer_state(text, "Review");
        ASSERT_NE(state.name.bytes, nullptr) << text;
        EXPECT_EQ(state.switches[0], 'S') << text;
    }
    // A name that begins another is not that other.
    EXPECT_EQ(find_layer_state("//layerstate ---------- ---------- Review", "Rev").name.bytes, nullptr);
    // A line cut short is nobody's state line, and reading it stops at the text's end.
    const char *const short_lines[] = {"//layerstate ----------", "//layerstate ---------- ",
                                       "//layerstate ---------- ----", "//layerstate ---------- ----------"};
    for (const char *text : short_lines) {
        int states = 0;
        for_each_layer_state(text, [&states](const LayerState &) { ++states; });
        EXPECT_EQ(states, 0) << text;
    }
}

}  // namespace
