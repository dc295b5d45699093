// What the .ac reader takes beyond the letter of the format. Line ends of every convention, and
// blanks, byte order marks and missing final line ends, are part of the format: such files load
// without a warning and are written back byte for byte. Deviations that other readers tolerate
// load as they do, with one warning each, and are written back as a correct file that reads
// without any.
#include "hostsim/ac_format.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using hostsim::AcFile;
using hostsim::AcReadResult;

std::string write_ok(const AcFile &file) {
    hostsim::AcWriteResult result = hostsim::ac_write_text(file);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.text;
}

// Every line end of `text` (all LF) made `line_end`.
std::string with_line_ends(const std::string &text, const std::string &line_end) {
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += line_end;
        else
            result += c;
    }
    return result;
}

// Every line end of `text`, of any convention, made LF.
std::string as_lf(const std::string &text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        result += text[i] == '\r' ? '\n' : text[i];
    }
    return result;
}

// The objects as a short text: "parent:type:name:data" each, the world first.
std::string outline(const AcFile &file) {
    std::string text;
    for (const hostsim::AcObject &object : file.objects) {
        text += object.parent == hostsim::kAcNoParent ? std::string("-") : std::to_string(object.parent);
        text += ":" + std::to_string(object.type) + ":" + object.name.value_or("") + ":" +
                object.data.value_or("") + (object.hidden ? ":hidden" : "") + " ";
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Deviations: one fixture per kind.

struct Deviation {
    const char *kind;
    const char *text;
    std::vector<std::string> warnings;
    const char *scene;    // outline() of what loads
    const char *written;  // what is saved: a correct file
};

void PrintTo(const Deviation &deviation, std::ostream *out) {
    *out << deviation.kind;
}

const Deviation kDeviations[] = {
    {"data_count_ends_inside_a_line",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"n\"\ndata 7\nwing 01 left\nkids 0\n",
     {"test.ac:6: warning: data count 7 ends inside a line: the text is taken to the end of the line, 12 "
      "bytes"},
     "-:0:: 0:1:n:wing 01 left ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"n\"\ndata 12\nwing 01 left\nkids 0\n"},
    {"data_count_ends_inside_a_later_line",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 4\nab\ncdef\nkids 0\n",
     {"test.ac:5: warning: data count 4 ends inside a line: the text is taken to the end of the line, 7 "
      "bytes"},
     "-:0:: 0:1::ab\ncdef ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 7\nab\ncdef\nkids 0\n"},
    {"data_count_takes_in_the_line_end",
     "AC3Db\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\ndata 5\r\nabc\r\nkids 0\r\n",
     {"test.ac:5: warning: data count 5 takes in the line end after the text: the text is taken as 3 bytes"},
     "-:0:: 0:1::abc ",
     "AC3Db\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\ndata 3\r\nabc\r\nkids 0\r\n"},
    {"missing_children",
     "AC3Db\nOBJECT world\nkids 3\nOBJECT group\nname \"g\"\nkids 4\nOBJECT poly\nkids 0\n\n",
     {"test.ac:3: warning: kids count 3, but only 1 object follows: the rest count as not there",
      "test.ac:6: warning: kids count 4, but only 1 object follows: the rest count as not there"},
     "-:0:: 0:2:g: 1:1:: ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT group\nname \"g\"\nkids 1\nOBJECT poly\nkids 0\n\n"},
    {"missing_vertex_rows",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 4\n0 0 0\n1 0 0\nnumsurf 0\nkids 0\n",
     {"test.ac:5: warning: numvert count 4, but only 2 lines follow: the rest count as not there"},
     "-:0:: 0:1:: ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 2\n0 0 0\n1 0 0\nnumsurf 0\nkids 0\n"},
    {"missing_surfaces",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumsurf 3\nSURF 0x20\nrefs 1\n0 0 0\nkids 0\n",
     {"test.ac:5: warning: numsurf count 3, but only 1 surface follows: the rest count as not there"},
     "-:0:: 0:1:: ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumsurf 1\nSURF 0x20\nrefs 1\n0 0 0\nkids 0\n"},
    {"missing_surface_references",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumsurf 1\nSURF 0x20\nmat 0\nrefs 3\n0 0 0\n1 1 0\nkids 0\n",
     {"test.ac:8: warning: refs count 3, but only 2 lines follow: the rest count as not there"},
     "-:0:: 0:1:: ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumsurf 1\nSURF 0x20\nmat 0\nrefs 2\n0 0 0\n1 1 0\nkids 0\n"},
    {"file_cut_inside_a_surface",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"cut\"\nnumsurf 2\nSURF 0x20\nrefs 1\n0 0 0\nSURF "
     "0x10\nmat 1",
     {"test.ac:4: warning: the file ends before the object's kids line: taken as kids 0",
      "test.ac:6: warning: numsurf count 2, but only 1 surface follows: the rest count as not there"},
     "-:0:: 0:1:cut: ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"cut\"\nnumsurf 1\nSURF 0x20\nrefs 1\n0 0 0\nkids 0"},
    {"no_world",
     "AC3Db\nMATERIAL \"m\" rgb 1 1 1\nOBJECT poly\nname \"a\"\nkids 0\n\nOBJECT group\nname \"b\"\nkids 1\n"
     "OBJECT light\nkids 0\n",
     {"test.ac:3: warning: the first object is not the world: 2 top-level objects are put under one"},
     "-:0:: 0:1:a: 0:2:b: 2:3:: ",
     "AC3Db\nMATERIAL \"m\" rgb 1 1 1\nOBJECT world\nkids 2\nOBJECT poly\nname \"a\"\nkids 0\n\nOBJECT "
     "group\n"
     "name \"b\"\nkids 1\nOBJECT light\nkids 0\n"},
    {"objects_after_the_world",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"a\"\nkids 0\nOBJECT poly\nname \"b\"\nkids 0\n"
     "OBJECT poly\nname \"c\"\nkids 0\n\n",
     {"test.ac:7: warning: 2 objects follow the world instead of being inside it: put under the world"},
     "-:0:: 0:1:a: 0:1:b: 0:1:c: ",
     "AC3Db\nOBJECT world\nkids 3\nOBJECT poly\nname \"a\"\nkids 0\nOBJECT poly\nname \"b\"\nkids 0\n"
     "OBJECT poly\nname \"c\"\nkids 0\n\n"},
    {"several_at_once_in_line_order",
     "AC3Db\nOBJECT poly\ndata 1\nabc\nkids 0\nOBJECT poly\nnumvert 3\n0 0 0\nkids 0\n",
     {"test.ac:2: warning: the first object is not the world: 2 top-level objects are put under one",
      "test.ac:3: warning: data count 1 ends inside a line: the text is taken to the end of the line, 3 "
      "bytes",
      "test.ac:7: warning: numvert count 3, but only 1 line follows: the rest count as not there"},
     "-:0:: 0:1::abc 0:1:: ",
     "AC3Db\nOBJECT world\nkids 2\nOBJECT poly\ndata 3\nabc\nkids 0\nOBJECT poly\nnumvert 1\n0 0 0\nkids "
     "0\n"},
    // Where deviations meet: each still has exactly one warning, naming its own line.
    {"data_text_takes_in_the_last_line_end_of_the_file",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"n\"\ndata 4\nabc\n",
     {"test.ac:4: warning: the file ends before the object's kids line: taken as kids 0"},
     "-:0:: 0:1:n:abc\n ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"n\"\ndata 4\nabc\n\nkids 0\n"},
    {"data_text_ends_a_file_without_its_last_line_end",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 3\nabc",
     {"test.ac:4: warning: the file ends before the object's kids line: taken as kids 0"},
     "-:0:: 0:1::abc ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 3\nabc\nkids 0"},
    {"file_cut_inside_nested_groups",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT group\nname \"a\"\nkids 2\nOBJECT group\nname \"b\"\nkids 3\n"
     "OBJECT poly\nname \"p\"\nnumvert 2\n0 0 0\n",
     {"test.ac:6: warning: kids count 2, but only 1 object follows: the rest count as not there",
      "test.ac:9: warning: kids count 3, but only 1 object follows: the rest count as not there",
      "test.ac:10: warning: the file ends before the object's kids line: taken as kids 0",
      "test.ac:12: warning: numvert count 2, but only 1 line follows: the rest count as not there"},
     "-:0:: 0:2:a: 1:2:b: 2:1:p: ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT group\nname \"a\"\nkids 1\nOBJECT group\nname \"b\"\nkids 1\n"
     "OBJECT poly\nname \"p\"\nnumvert 1\n0 0 0\nkids 0\n"},
    {"blank_lines_among_rows_short_of_their_count",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 4\n0 0 0\n\n1 1 1\n\nnumsurf 1\nSURF 0x20\nrefs 3\n"
     "0 0 0\n\n1 0 0\n\nkids 0\n",
     {"test.ac:5: warning: numvert count 4, but only 2 lines follow: the rest count as not there",
      "test.ac:12: warning: refs count 3, but only 2 lines follow: the rest count as not there"},
     "-:0:: 0:1:: ",
     "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 2\n0 0 0\n\n1 1 1\n\nnumsurf 1\nSURF 0x20\nrefs 2\n"
     "0 0 0\n\n1 0 0\n\nkids 0\n"},
};

class AcDeviationTest : public testing::TestWithParam<Deviation> {};

TEST_P(AcDeviationTest, LoadsWithItsWarningAndSavesACorrectFile) {
    const Deviation &deviation = GetParam();
    AcReadResult read = hostsim::ac_read_text(deviation.text, "test.ac");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.warnings, deviation.warnings);
    EXPECT_EQ(outline(read.file), deviation.scene);

    std::string written = write_ok(read.file);
    EXPECT_EQ(written, deviation.written);
    AcReadResult again = hostsim::ac_read_text(written, "test.ac");
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
    EXPECT_EQ(outline(again.file), deviation.scene);
    EXPECT_EQ(write_ok(again.file), written);
}

// Data texts that hold line ends are counted differently in each convention; the others must
// read alike in all.
TEST_P(AcDeviationTest, IsReadTheSameWhateverTheLineEnds) {
    const Deviation &deviation = GetParam();
    std::string lf_text = as_lf(deviation.text);
    if (lf_text != deviation.text || std::string(deviation.scene).find('\n') != std::string::npos)
        return;
    for (const char *line_end : {"\r\n", "\r"}) {
        std::string text = with_line_ends(deviation.text, line_end);
        AcReadResult read = hostsim::ac_read_text(text, "test.ac");
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.warnings, deviation.warnings);
        EXPECT_EQ(outline(read.file), deviation.scene);
        std::string written = write_ok(read.file);
        EXPECT_EQ(written, with_line_ends(deviation.written, line_end));
        EXPECT_EQ(as_lf(written), deviation.written);
    }
}

std::string kind_name(const testing::TestParamInfo<Deviation> &deviation) {
    return deviation.param.kind;
}

INSTANTIATE_TEST_SUITE_P(Kinds, AcDeviationTest, testing::ValuesIn(kDeviations), kind_name);

TEST(AcDeviations, AFloodOfDeviationsKeepsAHundredWarningsAndCountsTheRest) {
    std::string text = "AC3Db\nOBJECT world\nkids 300\n";
    for (int i = 0; i < 300; ++i)
        text += "OBJECT poly\nnumvert 2\n0 0 0\nkids 0\n";
    AcReadResult read = hostsim::ac_read_text(text, "test.ac");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.file.objects.size(), 301u);
    ASSERT_EQ(read.warnings.size(), hostsim::kAcMostWarnings);
    EXPECT_EQ(read.warnings.front(), "test.ac:5: warning: numvert count 2, but only 1 line follows: the rest "
                                     "count as not there");
    EXPECT_EQ(read.warnings.back(), "test.ac:401: warning: 201 more deviations from here on, not listed");
}

// The warnings kept are the first ones the reader came upon, but some are known only at the end of
// the file (a kids count short of its objects): the summary names the earliest line it stands for.
TEST(AcDeviations, TheSummaryOfAFloodNamesTheEarliestLineNotListed) {
    std::string text = "AC3Db\nOBJECT world\nkids 150\n";
    for (int i = 0; i < 120; ++i)
        text += "OBJECT poly\nnumvert 2\n0 0 0\nkids 0\n";
    AcReadResult read = hostsim::ac_read_text(text, "test.ac");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.warnings.size(), hostsim::kAcMostWarnings);
    EXPECT_EQ(read.warnings[98], "test.ac:397: warning: numvert count 2, but only 1 line follows: the rest "
                                 "count as not there");
    EXPECT_EQ(read.warnings.back(), "test.ac:3: warning: 22 more deviations from here on, not listed");
}

// ---------------------------------------------------------------------------------------------
// Line ends and blanks: part of the format, kept byte for byte without a warning.

const char *const kPlainScene = "AC3Db\nMATERIAL \"m\" rgb 1 1 1\nOBJECT world\nname \"w\"\nkids 2\n"
                                "OBJECT group\nname \"wing\"\ndata 12\nleft wing 01\nhidden\nkids 1\n"
                                "OBJECT poly\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\nSURF 0x20\nmat 0\n"
                                "refs 3\n0 0 0\n1 1 0\n2 0 1\nkids 0\nOBJECT light\nkids 0\n";

TEST(AcLineEndConventions, EveryConventionRoundTripsByteForByte) {
    for (const char *line_end : {"\n", "\r\n", "\r"}) {
        std::string text = with_line_ends(kPlainScene, line_end);
        AcReadResult read = hostsim::ac_read_text(text, "test.ac");
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
        EXPECT_EQ(outline(read.file), "-:0:w: 0:2:wing:left wing 01:hidden 1:1:: 0:3:: ");
        EXPECT_EQ(write_ok(read.file), text);
        // Without the last line end too.
        std::string cut = text.substr(0, text.size() - std::string(line_end).size());
        read = hostsim::ac_read_text(cut, "test.ac");
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_TRUE(read.warnings.empty());
        EXPECT_EQ(write_ok(read.file), cut);
    }
}

// Each line of a mixed file keeps its own end; lines made on save take the file's main one.
TEST(AcLineEndConventions, MixedFilesKeepEachLineEndAndNewLinesTakeTheMainOne) {
    const std::string ends[] = {"\n", "\r\n", "\r"};
    for (std::size_t main = 0; main < 3; ++main) {
        // Every third line ends otherwise, so `main` ends most lines.
        std::string text;
        std::size_t line = 0;
        for (char c : std::string(kPlainScene)) {
            if (c != '\n') {
                text += c;
                continue;
            }
            text += line % 3 == 2 ? ends[(main + 1 + line / 3 % 2) % 3] : ends[main];
            ++line;
        }
        AcReadResult read = hostsim::ac_read_text(text, "test.ac");
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_TRUE(read.warnings.empty());
        ASSERT_EQ(read.file.objects.size(), 4u);
        EXPECT_EQ(write_ok(read.file), text);
        EXPECT_EQ(hostsim::ac_main_line_end(read.file), ends[main]);

        AcFile file = read.file;
        file.objects[3].name = "lamp";
        file.objects[3].data = "d";
        file.objects.push_back(
            hostsim::AcObject{hostsim::kAcPoly, std::string("new"), std::nullopt, true, {}, 0});
        std::string written = write_ok(file);
        const std::string &end = ends[main];
        EXPECT_NE(written.find("OBJECT light" + end + "name \"lamp\"" + end + "data 1" + end + "d" + end),
                  std::string::npos)
            << testing::PrintToString(written);
        EXPECT_NE(written.find("OBJECT poly" + end + "name \"new\"" + end + "hidden" + end + "kids 0" + end),
                  std::string::npos)
            << testing::PrintToString(written);
        AcReadResult back = hostsim::ac_read_text(written, "test.ac");
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_TRUE(back.warnings.empty());
        EXPECT_EQ(back.file.objects.size(), 5u);
    }
}

// The main line end is the one most lines end with; on a tie, the one that ends a line first,
// which is the first line's whenever it is tied. Each case gives the ends of a file's lines in
// order: n LF, w CR LF, r a lone CR.
TEST(AcLineEndConventions, TheMainLineEndIsTheMostLinesAndOnATieTheFirstToEndALine) {
    struct Case {
        const char *ends;
        const char *main;
        const char *why;
    };
    const Case cases[] = {
        {"rnnwww", "\r\n", "CR LF the most, the first line's CR the fewest"},
        {"wnnrrr", "\r", "CR the most, the first line's CR LF the fewest"},
        {"nwwrrr", "\r", "CR the most, the first line's LF the fewest"},
        {"wwnnrr", "\r\n", "all three tied: the first line's"},
        {"rwrwnn", "\r", "all three tied: the first line's"},
        {"nnrrw", "\n", "the first line's tied with CR"},
        {"rnnrw", "\r", "the first line's tied with LF"},
        {"wrrwn", "\r\n", "the first line's tied with CR"},
        {"rnwnw", "\n", "two tied above the first line's: the one that ends a line first"},
        {"rwnwn", "\r\n", "two tied above the first line's: the one that ends a line first"},
        {"nrwrw", "\r", "two tied above the first line's: the one that ends a line first"},
    };
    const std::map<char, std::string> line_end = {{'n', "\n"}, {'w', "\r\n"}, {'r', "\r"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ends) + ": " + c.why);
        // The header, materials to make up the count, and a world with one poly.
        std::vector<std::string> lines = {"AC3Db", "OBJECT world", "kids 1", "OBJECT poly", "kids 0"};
        const std::string ends = c.ends;
        lines.insert(lines.begin() + 1, ends.size() - lines.size(), "MATERIAL \"m\" rgb 1 1 1");
        std::string text;
        std::string with_name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += lines[i] + line_end.at(ends[i]);
            with_name += lines[i] + line_end.at(ends[i]);
            if (lines[i] == "OBJECT poly")
                with_name += std::string("name \"n\"") + c.main;
        }
        AcReadResult read = hostsim::ac_read_text(text, "test.ac");
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_TRUE(read.warnings.empty());
        EXPECT_EQ(hostsim::ac_main_line_end(read.file), c.main);
        ASSERT_EQ(read.file.objects.size(), 2u);
        read.file.objects[1].name = "n";
        EXPECT_EQ(write_ok(read.file), with_name);
    }
}

TEST(AcLineEndConventions, ASceneMadeInMemoryIsWrittenWithLf) {
    AcFile file;
    file.objects.resize(1);
    file.objects[0].type = hostsim::kAcWorld;
    EXPECT_EQ(write_ok(file), "AC3Db\nOBJECT world\nkids 0\n");
}

TEST(AcLineEndConventions, BlanksTabsAndAByteOrderMarkAreReadAndKept) {
    const char *const cases[] = {
        // A byte order mark before the header.
        "\xEF\xBB\xBF"
        "AC3Db\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\nname \"a\"\r\nkids 0\r\n",
        // Tabs and blanks around words, indented lines.
        "AC3Db\nOBJECT\tworld\n\tkids\t1 \nOBJECT poly  \n  name \"a b\"\t\n  data 2\nxy\n  kids 0\n",
        // Blank lines among vertex rows, surfaces and references.
        "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 2\n0 0 0\n\n1 1 1\n\nnumsurf 1\n\nSURF 0x20\n"
        "\nmat 0\nrefs 2\n0 0 0\n \n1 0 0\nkids 0\n",
    };
    for (const char *text : cases) {
        AcReadResult read = hostsim::ac_read_text(text, "test.ac");
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
        ASSERT_EQ(read.file.objects.size(), 2u) << text;
        EXPECT_EQ(write_ok(read.file), text);
    }
    AcReadResult read = hostsim::ac_read_text(cases[1], "test.ac");
    EXPECT_EQ(outline(read.file), "-:0:: 0:1:a b:xy ");
}

// Saving joins lines from different places of a mixed file, and lines made anew. A lone CR line
// end that meets an LF would read back as one CR LF line end and swallow the LF: a text or a
// blank line would be lost or a data text would take in the next line. Such a CR is written as
// CR LF.
TEST(AcLineEndConventions, ALoneCrThatWouldMeetAnLfIsWrittenAsCrLf) {
    struct Case {
        const char *what;
        const char *text;
        void (*edit)(AcFile &);
        const char *joined;  // in the written file
    };
    const Case cases[] = {
        {"an empty text at the end of the file, after a CR data line",
         "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\r\ndata 0\r", [](AcFile &) {}, "data 0\r\n\nkids 0\n"},
        {"a text that starts with an LF, after a CR data line",
         "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 1\rx\nkids 0\n",
         [](AcFile &file) { file.objects[1].data = "\nx\n"; }, "data 3\r\n\nx\n\nkids 0\n"},
        {"a blank LF line after a name line made with the main CR",
         "AC3Db\rOBJECT world\rkids 1\rOBJECT poly\n\nkids 0\r",
         [](AcFile &file) { file.objects[1].name = "n"; }, "OBJECT poly\nname \"n\"\r\n\nkids 0\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AcReadResult read = hostsim::ac_read_text(c.text, "test.ac");
        ASSERT_TRUE(read.ok()) << read.error;
        AcFile file = read.file;
        c.edit(file);
        std::string written = write_ok(file);
        EXPECT_NE(written.find(c.joined), std::string::npos) << testing::PrintToString(written);
        AcReadResult back = hostsim::ac_read_text(written, "test.ac");
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
        EXPECT_EQ(outline(back.file), outline(file));
        EXPECT_EQ(write_ok(back.file), written);
    }
}

}  // namespace
