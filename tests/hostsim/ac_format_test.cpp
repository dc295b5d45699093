// The .ac reader and writer: real scenes round trip byte for byte, interpreted fields are written
// from the objects' current state, bad files are refused with their line, deep and big scenes
// load, and saving to a path is atomic. What the reader tolerates, and line ends of every
// convention, are in ac_deviations_test.cpp.
#include "hostsim/ac_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#ifndef AC_MODELS_DIR
// An empty folder path makes the real-scene tests skip with a message instead of failing when the
// build names no models folder.
#define AC_MODELS_DIR ""
#endif

// Load times are only held to a limit in optimised builds without sanitizers.
#if defined(__SANITIZE_ADDRESS__)
#define AC_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC reports address sanitizing through __SANITIZE_ADDRESS__; clang reports it only through
// __has_feature, which is tested only where the compiler defines it.
#define AC_TEST_SANITIZED 1
#endif
#endif
#if defined(NDEBUG) && !defined(AC_TEST_SANITIZED)
// The load time is held to a bound only when NDEBUG is set and no address sanitizer was found.
// Otherwise the million-object test prints its time and asserts nothing about it.
constexpr bool kLoadTimeChecked = true;
#else
constexpr bool kLoadTimeChecked = false;
#endif

namespace {

namespace fs = std::filesystem;
using hostsim::AcFile;
using hostsim::AcObject;
using hostsim::AcReadResult;

// Reads in binary mode, so CR bytes reach the string untranslated. That lets saved files be
// compared with their sources byte for byte.
std::string read_bytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes in binary mode, so every line end in `text` lands on disk as given. An existing file at
// `path` is truncated.
void write_bytes(const fs::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Parses under the name "test.ac", which is why expected messages start with it. A refusal is only
// a non-fatal expectation and the file is still returned, so callers assert the object count
// before they index.
AcFile read_ok(const std::string &text) {
    AcReadResult result = hostsim::ac_read_text(text, "test.ac");
    EXPECT_TRUE(result.ok()) << result.error;
    return result.file;
}

// Counterpart of read_ok for the writer: a refused write is recorded, and the possibly empty text
// is returned anyway.
std::string write_ok(const AcFile &file) {
    hostsim::AcWriteResult result = hostsim::ac_write_text(file);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.text;
}

// A folder of its own under the system's temporary folder, removed at the end of the test.
class TempFolder {
public:
    // The process id and a per-instance counter make the name unique across parallel test
    // processes and across several folders in one test. remove_all first clears anything left at
    // that path by an earlier run with the same pid.
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("ac_format_test-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // Uses the error_code overload, so a failed cleanup cannot throw out of a destructor.
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path &path() const { return path_; }
    // Sorted, so tests can compare against a fixed vector whatever the iteration order. The file
    // tests use it to prove that no temporary file is left beside the target.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    // Shared by every instance and pre-incremented, so the first folder gets suffix 1.
    static inline int count_ = 0;
    fs::path path_;
};

// ---------------------------------------------------------------------------------------------
// The real third-party scenes.

struct RealScene {
    // File name inside the models folder.
    const char *file;
    // Objects not counting the world.
    int objects;
    // Objects of type kAcGroup, the world excluded.
    int groups;
    // Objects whose data is present, an empty text included.
    int with_data;
};

// Test names and failure messages show the file, not the struct's raw bytes.
void PrintTo(const RealScene &scene, std::ostream *out) {
    *out << scene.file;
}

// Parameterised over the scenes listed in the instantiation below; each case loads one file and
// saves a copy.
class RealSceneTest : public testing::TestWithParam<RealScene> {};

// Checks both parse counts and a lossless save: the scene is written to a temporary folder and the
// bytes are compared with the source.
TEST_P(RealSceneTest, LoadsWithTheDocumentedCountsAndSavesByteForByte) {
    const RealScene &scene = GetParam();
    // The macro comes from the build; with the default empty value the test is skipped.
    fs::path models(AC_MODELS_DIR);
    if (models.empty() || !fs::is_directory(models))
        GTEST_SKIP() << "the shared models folder is absent (" << AC_MODELS_DIR
                     << "): real scenes not checked";
    fs::path source = models / scene.file;
    AcReadResult read = hostsim::ac_read_file(source.string());
    ASSERT_TRUE(read.ok()) << read.error;

    int groups = 0;
    int with_data = 0;
    // Starts at 1 so the world, always at index 0, is counted in none of the totals.
    for (std::size_t i = 1; i < read.file.objects.size(); ++i) {
        groups += read.file.objects[i].type == hostsim::kAcGroup ? 1 : 0;
        with_data += read.file.objects[i].data ? 1 : 0;
    }
    // Minus one for the world, matching RealScene::objects.
    EXPECT_EQ(static_cast<int>(read.file.objects.size()) - 1, scene.objects);
    EXPECT_EQ(groups, scene.groups);
    EXPECT_EQ(with_data, scene.with_data);
    // The object list is expected to have the world in front, since the loop above skips index 0.
    EXPECT_EQ(read.file.objects.front().type, hostsim::kAcWorld);

    TempFolder folder;
    fs::path copy = folder.path() / scene.file;
    // ac_write_file returns an empty string on success and the error text otherwise.
    ASSERT_EQ(hostsim::ac_write_file(read.file, copy.string()), "");
    // The comparison is made with == inside EXPECT_TRUE, so a failure prints only the source path,
    // not both whole files.
    EXPECT_TRUE(read_bytes(copy) == read_bytes(source)) << "saved file differs from " << source;
}

// The name generator below turns each file name into a test name.
INSTANTIATE_TEST_SUITE_P(SharedModels, RealSceneTest,
                         testing::Values(RealScene{"PA28-WarriorII.ac", 87, 7, 2},
                                         RealScene{"kap140.ac", 71, 7, 0}, RealScene{"ki266.ac", 29, 6, 23},
                                         RealScene{"oat_m303.ac", 14, 0, 14},
                                         RealScene{"mag_switch.ac", 9, 3, 0}),
                         [](const testing::TestParamInfo<RealScene> &scene) {
                             // Test names may hold only letters, digits and underscores:
                             // "PA28-WarriorII.ac" becomes "PA28_WarriorII_ac".
                             std::string name = scene.param.file;
                             for (char &c : name) {
                                 // The cast avoids passing a negative char to isalnum, which is
                                 // undefined for values other than EOF.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             // Two files whose names differ only in punctuation would map to the
                             // same name, so the listed files are kept distinct.
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// Data texts.

const char *const kDataScene = R"(AC3Db
MATERIAL "m" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0
OBJECT world
kids 4
OBJECT poly
name "layered"
data 31
first line
//dlayer3
kids 0
end
loc 0 0 1
kids 0
OBJECT poly
name "empty"
data 0

kids 0
OBJECT group
data 9
ends with
kids 1
OBJECT light
data  5
plain
kids 0
OBJECT poly
kids 0
)";

// Each data count is taken in bytes, line ends included. "data 31" covers four lines, so "kids 0"
// inside it is text, not a keyword. "data 0" followed by a blank line gives an empty text.
TEST(AcDataText, TextsWithLineEndsAndMarkersAreCountedInBytesAndRoundTrip) {
    AcFile file = read_ok(kDataScene);
    ASSERT_EQ(file.objects.size(), 6u);
    // 31 = "first line" 10 + LF + "//dlayer3" 9 + LF + "kids 0" 6 + LF + "end" 3.
    EXPECT_EQ(file.objects[1].data, std::string("first line\n//dlayer3\nkids 0\nend"));
    // An empty text is present, as opposed to the missing data of the last poly.
    EXPECT_EQ(file.objects[2].data, std::string());
    EXPECT_EQ(file.objects[3].data, std::string("ends with"));
    EXPECT_EQ(file.objects[4].data, std::string("plain"));
    // The light is the group's one kid, so its parent is the group's index 3.
    EXPECT_EQ(file.objects[4].parent, 3u);
    // Without a data line the field is empty (nullopt), unlike object 2's empty string.
    EXPECT_FALSE(file.objects[5].data.has_value());
    // The material line and the double space in "data  5" survive because unchanged lines are
    // written as they were read.
    EXPECT_EQ(write_ok(file), kDataScene);
}

// A changed text is written with a new count. An untouched one keeps its original data line even
// where that line has unusual spacing.
TEST(AcDataText, ChangedTextsAreRecountedAndUnchangedOnesKeepTheirLine) {
    AcFile file = read_ok(kDataScene);
    ASSERT_EQ(file.objects.size(), 6u);
    // Eight bytes ending in LF. The writer adds its own line end after the text, which leaves a
    // blank line before "loc".
    file.objects[1].data = std::string("one\ntwo\n");
    // Built with an explicit length of 3 so the embedded NUL is kept; a plain literal would stop
    // at it.
    file.objects[2].data = std::string("x\0y", 3);
    // Reset, not emptied: the data line must vanish, not become "data 0".
    file.objects[3].data.reset();
    std::string text = write_ok(file);
    EXPECT_NE(text.find("name \"layered\"\ndata 8\none\ntwo\n\nloc 0 0 1\n"), std::string::npos) << text;
    // sizeof counts the literal's terminating NUL; subtracting one keeps only the embedded one.
    const char with_nul[] = "name \"empty\"\ndata 3\nx\0y\nkids 0\n";
    EXPECT_NE(text.find(std::string(with_nul, sizeof with_nul - 1)), std::string::npos) << text;
    EXPECT_NE(text.find("OBJECT group\nkids 1\n"), std::string::npos) << text;
    // The unchanged light keeps its double-spaced count line verbatim.
    EXPECT_NE(text.find("data  5\nplain\n"), std::string::npos) << "unchanged line rewritten";

    // Reading the output back checks the new counts, the NUL among them, against the texts that
    // were set.
    AcFile again = read_ok(text);
    ASSERT_EQ(again.objects.size(), 6u);
    EXPECT_EQ(again.objects[1].data, file.objects[1].data);
    EXPECT_EQ(again.objects[2].data, file.objects[2].data);
    EXPECT_FALSE(again.objects[3].data.has_value());
}

// ---------------------------------------------------------------------------------------------
// Fields written from the object's current state.

const char *const kSmallScene = R"(AC3Db
OBJECT world
kids 2
OBJECT poly
loc 1 2 3
numvert 1
0 0 0
numsurf 0
kids 0
OBJECT group
name "kept"
data 3
abc
hidden
crease 30
kids 0
)";

// Objects 1 and 2 are the poly and the group. The poly gains its name and data right after its
// OBJECT line, and "hidden" just before its kids line. In the name, the double quotes become
// single quotes and the LF becomes a space.
TEST(AcFields, AddedNameDataAndHiddenGoToTheirCanonicalPlaces) {
    AcFile file = read_ok(kSmallScene);
    ASSERT_EQ(file.objects.size(), 3u);
    file.objects[1].name = "new \"quoted\"\nname";
    file.objects[1].data = "added";
    file.objects[1].hidden = true;
    EXPECT_EQ(write_ok(file), R"(AC3Db
OBJECT world
kids 2
OBJECT poly
name "new 'quoted' name"
data 5
added
loc 1 2 3
numvert 1
0 0 0
numsurf 0
hidden
kids 0
OBJECT group
name "kept"
data 3
abc
hidden
crease 30
kids 0
)");
}

// When a name line already exists, even after other fields, new data goes directly after it rather
// than after the OBJECT line.
TEST(AcFields, DataAddedToANamedObjectFollowsItsName) {
    AcFile file = read_ok("AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nloc 0 0 0\nname \"n\"\n"
                          "kids 0\n");
    ASSERT_EQ(file.objects.size(), 2u);
    file.objects[1].data = "d";
    EXPECT_EQ(write_ok(file), "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nloc 0 0 0\nname \"n\"\n"
                              "data 1\nd\nkids 0\n");
}

// A cleared hidden flag and reset data drop their lines. A new name or type rewrites the line in
// place. The unknown-to-the-test "crease" line stays where it was.
TEST(AcFields, RemovedFieldsWriteNothingAndChangedOnesAreRewrittenInPlace) {
    AcFile file = read_ok(kSmallScene);
    ASSERT_EQ(file.objects.size(), 3u);
    AcObject &group = file.objects[2];
    EXPECT_TRUE(group.hidden);
    EXPECT_EQ(group.name, std::string("kept"));
    group.hidden = false;
    group.data.reset();
    group.name = "renamed";
    group.type = hostsim::kAcLight;
    EXPECT_EQ(write_ok(file), R"(AC3Db
OBJECT world
kids 2
OBJECT poly
loc 1 2 3
numvert 1
0 0 0
numsurf 0
kids 0
OBJECT light
name "renamed"
crease 30
kids 0
)");
    // No object has a name now, so the word must be absent from the whole output.
    group.name.reset();
    EXPECT_EQ(write_ok(file).find("name"), std::string::npos);
}

// Each code is set on an existing group, so only the OBJECT line changes. Out-of-range codes such
// as 999 and -4 fall back to poly.
TEST(AcFields, TypeCodesAreWrittenAsTheirKindAndUnknownOnesAsPoly) {
    struct Case {
        int type;
        const char *line;
    };
    const Case cases[] = {{hostsim::kAcPoly, "OBJECT poly\n"},
                          {hostsim::kAcGroup, "OBJECT group\n"},
                          {hostsim::kAcLight, "OBJECT light\n"},
                          {hostsim::kAcWorld, "OBJECT world\n"},
                          {999, "OBJECT poly\n"},
                          {-4, "OBJECT poly\n"}};
    for (const Case &c : cases) {
        // Reparsed on every pass so each case starts from an untouched group.
        AcFile file = read_ok("AC3Db\nOBJECT world\nkids 1\nOBJECT group\nkids 0\n");
        ASSERT_EQ(file.objects.size(), 2u);
        file.objects[1].type = c.type;
        std::string text = write_ok(file);
        EXPECT_EQ(text, std::string("AC3Db\nOBJECT world\nkids 1\n") + c.line + "kids 0\n")
            << "type " << c.type;
    }
    // The top object is the world whatever its code says: the file must stay readable.
    AcFile file = read_ok("AC3Db\nOBJECT world\nkids 0\n");
    // Even when the top object's type is set to group, it is written as the world.
    ASSERT_EQ(file.objects.size(), 1u);
    file.objects[0].type = hostsim::kAcGroup;
    EXPECT_EQ(write_ok(file), "AC3Db\nOBJECT world\nkids 0\n");
}

// A quoted name runs from the first quote to the last, so inner quotes are kept. An unquoted name
// is trimmed. A lone opening quote is dropped and the rest is trimmed.
TEST(AcFields, NamesRunFromTheFirstToTheLastQuoteAndQuotesAreWrittenAsSingleQuotes) {
    const std::string text = "AC3Db\nOBJECT world\nkids 4\nOBJECT poly\nname \"say \"hi\"\"\nkids 0\n"
                             "OBJECT poly\nname  bare words \nkids 0\nOBJECT poly\nname \"\"\nkids 0\n"
                             "OBJECT poly\nname \"only opened \nkids 0\n";
    AcFile file = read_ok(text);
    ASSERT_EQ(file.objects.size(), 5u);
    EXPECT_EQ(file.objects[1].name, std::string("say \"hi\""));
    // The two leading spaces and the trailing one are trimmed away.
    EXPECT_EQ(file.objects[2].name, std::string("bare words"));
    EXPECT_EQ(file.objects[3].name, std::string());
    EXPECT_EQ(file.objects[4].name, std::string("only opened"));
    // Names as odd as these still keep their original lines while unchanged.
    EXPECT_EQ(write_ok(file), text) << "unchanged names must keep their lines";

    // A set name with double quotes reads back with single ones, so the round trip is not exact
    // for it.
    file.objects[1].name = "say \"bye\"";
    std::string saved = write_ok(file);
    EXPECT_NE(saved.find("name \"say 'bye'\"\n"), std::string::npos) << saved;
    AcFile back = read_ok(saved);
    ASSERT_EQ(back.objects.size(), 5u);
    EXPECT_EQ(back.objects[1].name, std::string("say 'bye'"));
}

// A name is one line: a line break in it, of any convention, is written as a space, or the
// name would end at it and the rest be read as a line of its own.
TEST(AcFields, ANameWithLineBreaksIsWrittenAsOneLineAndReadsBack) {
    // The name set in memory, and the name expected in the written line and back from it.
    struct Case {
        const char *name;
        const char *read_back;
    };
    // Each CR byte and each LF byte becomes one space, so CR LF gives two spaces: "left\r\nwing"
    // is written as "left  wing".
    const Case cases[] = {
        {"left\rwing", "left wing"},
        {"left\r\nwing", "left  wing"},
        {"left\nwing", "left wing"},
        {"\rwing\r", " wing "},
        {"\n\r", "  "},
    };
    // The file's own convention only decides which line end follows the name line; the spaces do
    // not depend on it.
    for (const char *line_end : {"\n", "\r\n", "\r"}) {
        const std::string end = line_end;
        // A data line follows the name slot, so a name split across lines would push "data 1" away
        // and fail the find below.
        const std::string text = "AC3Db" + end + "OBJECT world" + end + "kids 1" + end + "OBJECT poly" + end +
                                 "data 1" + end + "d" + end + "kids 0" + end;
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::PrintToString(end) + " " + testing::PrintToString(std::string(c.name)));
            AcFile file = read_ok(text);
            ASSERT_EQ(file.objects.size(), 2u);
            file.objects[1].name = c.name;
            const std::string saved = write_ok(file);
            // The whole run from the OBJECT line to "data 1" must be contiguous, which proves the
            // name occupies exactly one line.
            EXPECT_NE(saved.find("OBJECT poly" + end + "name \"" + c.read_back + "\"" + end + "data 1"),
                      std::string::npos)
                << testing::PrintToString(saved);
            AcReadResult back = hostsim::ac_read_text(saved, "test.ac");
            ASSERT_TRUE(back.ok()) << back.error;
            EXPECT_TRUE(back.warnings.empty());
            ASSERT_EQ(back.file.objects.size(), 2u);
            EXPECT_EQ(back.file.objects[1].name, std::string(c.read_back));
            // The data still reads "d", so nothing from the name spilled into the lines after it.
            EXPECT_EQ(back.file.objects[1].data, std::string("d"));
        }
    }
}

// With no read lines to keep, every field is written in its canonical order. Kids counts come from
// the parent indices: the world gets 2 and the group 1.
TEST(AcFields, ObjectsMadeInMemoryAreWrittenCanonicallyAndReadBack) {
    AcFile file;
    file.objects.resize(4);
    file.objects[0].type = hostsim::kAcWorld;
    // The last value in each initialiser is the parent index: the group sits under the world, and
    // the poly under the group.
    file.objects[1] = AcObject{hostsim::kAcGroup, std::string("g"), std::nullopt, true, {}, 0};
    file.objects[2] = AcObject{hostsim::kAcPoly, std::string("p"), std::string("a\nb"), false, {}, 1};
    file.objects[3] = AcObject{hostsim::kAcLight, std::nullopt, std::string(), false, {}, 0};
    // The light's empty data is written as "data 0" followed by an empty line, while its missing
    // name writes nothing.
    const std::string expected = "AC3Db\nOBJECT world\nkids 2\nOBJECT group\nname \"g\"\nhidden\n"
                                 "kids 1\nOBJECT poly\nname \"p\"\ndata 3\na\nb\nkids 0\n"
                                 "OBJECT light\ndata 0\n\nkids 0\n";
    EXPECT_EQ(write_ok(file), expected);

    AcFile back = read_ok(expected);
    ASSERT_EQ(back.objects.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.objects[i].type, file.objects[i].type) << i;
        EXPECT_EQ(back.objects[i].name, file.objects[i].name) << i;
        EXPECT_EQ(back.objects[i].data, file.objects[i].data) << i;
        EXPECT_EQ(back.objects[i].hidden, file.objects[i].hidden) << i;
        EXPECT_EQ(back.objects[i].parent, file.objects[i].parent) << i;
    }
}

// An empty list has no world and is refused. Object 2 names itself as its parent, so the list is
// not a tree, and the error names that object.
TEST(AcFields, AListThatIsNotATreeIsRefused) {
    AcFile file;
    EXPECT_FALSE(hostsim::ac_write_text(file).ok());
    file.objects.resize(3);
    file.objects[1].parent = 0;
    file.objects[2].parent = 2;
    hostsim::AcWriteResult result = hostsim::ac_write_text(file);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("object 2"), std::string::npos) << result.error;
}

// ---------------------------------------------------------------------------------------------
// Line ends and odd but valid files: all kept byte for byte.

TEST(AcLineEnds, UnusualFilesRoundTripByteForByte) {
    // Each case is valid but unusual: CRLF data, no final line end, blank and padded lines, an
    // unknown keyword, the "AC3Dc" header, and control bytes at a line start. All must come back
    // unchanged.
    const char *const cases[] = {
        // Windows line ends, data text included.
        "AC3Db\r\nMATERIAL \"m\" rgb 1 1 1\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\n"
        "name \"w\"\r\ndata 4\r\na\r\nb\r\nhidden\r\nkids 0\r\n",
        // No line end at the very end.
        "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nkids 0",
        // Blank lines between objects and after the world, odd spacing, unknown keywords.
        "AC3Dc\nOBJECT world\nkids  2\n\nOBJECT poly\nname \"a\"   \nfuture 1 2\nkids 0 \n\n  \n"
        "OBJECT group\nkids 0\n\n\n",
        // A line that starts with the writer's own slot mark.
        "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\n\x01name\x02x\nkids 0\n",
    };
    for (const char *text : cases) {
        AcFile file = read_ok(text);
        EXPECT_EQ(write_ok(file), text);
    }
}

// The file's lines all end in CR LF, so the rewritten name line and the added data and hidden
// lines take CR LF too.
TEST(AcLineEnds, NewLinesInACrlfFileUseCrlf) {
    AcFile file = read_ok("AC3Db\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\nname \"x\"\r\nkids 0\r\n");
    ASSERT_EQ(file.objects.size(), 2u);
    EXPECT_EQ(file.objects[1].name, std::string("x"));
    file.objects[1].name = "y";
    file.objects[1].data = "d";
    file.objects[1].hidden = true;
    EXPECT_EQ(write_ok(file), "AC3Db\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\nname \"y\"\r\n"
                              "data 1\r\nd\r\nhidden\r\nkids 0\r\n");
}

// ---------------------------------------------------------------------------------------------
// Bad files.

TEST(AcBadFiles, AreRefusedWithTheirLineAndReason) {
    // The error is the expected start of the message; the reader may append details after it.
    struct Case {
        const char *text;
        const char *error;
    };
    // Counts are checked for sign, number form and overflow. Deviations tolerated elsewhere, such
    // as a missing world, still leave later errors fatal. A data count may not take in a line end
    // the file lacks.
    const Case cases[] = {
        {"", "test.ac:1: empty file"},
        {"AC3X\nOBJECT world\nkids 0\n", "test.ac:1: expected AC3D header"},
        {"OBJECT world\nkids 0\n", "test.ac:1: expected AC3D header"},
        {"AC3Db\nMATERIAL \"m\"\n", "test.ac:3: no OBJECT world"},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT box\nkids 0\n", "test.ac:4: unknown object kind \"box\""},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumsurf 1\nSURF 0x20\nmat 0\nkids 0\n",
         "test.ac:6: SURF without refs"},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 40\nshort\nkids 0\n",
         "test.ac:5: data count 40 runs past the end of the file"},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"a\"\nOBJECT poly\nkids 0\n",
         "test.ac:4: missing kids"},
        {"AC3Db\nOBJECT world\nkids -1\n", "test.ac:3: negative count"},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert -3\nkids 0\n", "test.ac:5: negative count"},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata -1\nkids 0\n", "test.ac:5: negative count"},
        {"AC3Db\nOBJECT world\nkids two\n", "test.ac:3: kids count is not a number"},
        {"AC3Db\nOBJECT world\nkids 99999999999999999999\n",
         "test.ac:3: kids count 99999999999999999999 is too large"},
        {"AC3Db\nOBJECT world\nkids 1\nloc 0 0 0\n", "test.ac:4: expected OBJECT"},
        {"AC3Db\nOBJECT world\nkids 0\n\ntrailing words\n", "test.ac:5: unexpected text after the world"},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"a\"\nname \"b\"\nkids 0\n",
         "test.ac:6: second name line in one object (the first is line 5)"},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 1\na\ndata 1\nb\nkids 0\n",
         "test.ac:7: second data line in one object"},
        // Where a deviation is tolerated, what follows it must still make sense.
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumsurf 1\nSURF 0x20\nmat 0\nloc 0 0 0\nkids 0\n",
         "test.ac:6: SURF without refs"},
        {"AC3Db\nOBJECT poly\nkids 0\nloc 0 0 0\n", "test.ac:4: unexpected text after the objects"},
        {"AC3Db\nOBJECT poly\nkids 0\nOBJECT box\nkids 0\n", "test.ac:4: unknown object kind \"box\""},
        {"AC3Db\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\ndata 9\r\nab\r\n",
         "test.ac:5: data count 9 runs past"},
        // A file without its last line end is read as if it had one, but the count may not take it.
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 4\nabc", "test.ac:5: data count 4 runs past"},
        {"AC3Db\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\ndata 4\r\nabc",
         "test.ac:5: data count 4 runs past"},
        {"AC3Db\r\nOBJECT world\r\nkids 1\r\nOBJECT poly\r\ndata 1", "test.ac:5: data count 1 runs past"},
        {"AC3Db\rOBJECT world\rkids 1\rOBJECT poly\rname \"a\"\rOBJECT poly\rkids 0\r",
         "test.ac:4: missing kids"},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 99999999999999999999\nkids 0\n",
         "test.ac:5: numvert count 99999999999999999999 is too large"},
    };
    for (const Case &c : cases) {
        AcReadResult result = hostsim::ac_read_text(c.text, "test.ac");
        EXPECT_FALSE(result.ok()) << "accepted: " << c.text;
        // rfind with position 0 returns 0 only when the message starts with the expected text,
        // which makes this a prefix match.
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u)
            << "file:\n"
            << c.text << "\nerror: " << result.error << "\nexpected: " << c.error;
        // A refused file yields no partial objects, no preamble and no warnings, even when
        // tolerated deviations came before the error.
        EXPECT_TRUE(result.file.objects.empty() && result.file.preamble.empty())
            << "partial result for: " << c.text;
        EXPECT_TRUE(result.warnings.empty()) << "warnings kept for: " << c.text;
    }
}

// An error quotes the file's text: a hostile file must not reach the terminal with control
// sequences, nor flood it with one long line.
TEST(AcBadFiles, QuoteTheFileEscapedAndCut) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Bytes outside printable ASCII are quoted as \x with two hex digits, and a backslash is
    // doubled. Text longer than 60 bytes is cut to 60 and followed by "...". The 100000-byte line
    // checks the cut.
    const Case cases[] = {
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT \x1b[2J\x1b]0;x\x07\\\xc3\xa9\nkids 0\n",
         "test.ac:4: unknown object kind \"\\x1b[2J\\x1b]0;x\\x07\\\\\\xc3\\xa9\""},
        {"AC3Db\r\nOBJECT world\r\nkids 0\r\n\x1a", "test.ac:4: unexpected text after the world: \"\\x1a\""},
        {"AC3Db\nOBJECT world\nkids 0\n" + std::string(100000, 'w') + "\n",
         "test.ac:4: unexpected text after the world: \"" + std::string(60, 'w') + "...\""},
        {"AC3Db\nOBJECT world\nkids x\x1b[m\n", "test.ac:3: kids count is not a number: \"x\\x1b[m\""},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT po\x7fly\x7f\nkids 0\n",
         "test.ac:4: unknown object kind \"po\\x7fly\\x7f\""},
        {"AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumsurf 1\nSURF 0x20\n\x9b"
         "31m\nkids 0\n",
         "test.ac:6: SURF without refs (found \"\\x9b31m\")"},
    };
    // Unlike the prefix match above, the whole message must be exact here, so no raw byte can
    // follow the quote.
    for (const Case &c : cases) {
        AcReadResult result = hostsim::ac_read_text(c.text, "test.ac");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, c.error);
    }
}

// ---------------------------------------------------------------------------------------------
// Deep and big scenes.

TEST(AcBigScenes, AChainOfAHundredThousandNestedObjectsLoadsAndSaves) {
    // A hundred thousand levels: each group holds the next, and the last level is the poly "leaf".
    const std::size_t depth = 100000;
    std::string text = "AC3Db\nOBJECT world\nkids 1\n";
    for (std::size_t level = 0; level < depth; ++level)
        text += level + 1 < depth ? "OBJECT group\nkids 1\n" : "OBJECT poly\nname \"leaf\"\nkids 0\n";
    AcFile file = read_ok(text);
    ASSERT_EQ(file.objects.size(), depth + 1);
    // Each object's parent is the one just before it, so the chain is as deep as the object count.
    for (std::size_t i = 1; i <= depth; ++i)
        ASSERT_EQ(file.objects[i].parent, i - 1);
    EXPECT_EQ(file.objects.back().name, std::string("leaf"));
    // The comparison stays inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
    EXPECT_TRUE(write_ok(file) == text);

    // The same chain made in memory, so the writer walks it without file lines.
    for (AcObject &object : file.objects)
        object.file_lines.clear();
    EXPECT_TRUE(write_ok(file) == text);
}

// The clock runs only around the read; building the text and writing it back are not timed.
TEST(AcBigScenes, AMillionSmallObjectsLoadInAFewSeconds) {
    const std::size_t count = 1000000;
    std::string text = "AC3Db\nOBJECT world\nkids " + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < count; ++i)
        text += "OBJECT poly\nname \"o" + std::to_string(i) + "\"\nloc 0 0 1\nkids 0\n";
    auto start = std::chrono::steady_clock::now();
    AcFile file = read_ok(text);
    // duration<double> with the default ratio gives seconds as a fraction.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(file.objects.size(), count + 1);
    // Object index `count` is the last poly, named "o999999".
    EXPECT_EQ(file.objects[count].name, "o" + std::to_string(count - 1));
    std::cout << "[ timing ] a million objects loaded in " << seconds << " s"
              << (kLoadTimeChecked ? "" : " (not checked in this build)") << "\n";
    if (kLoadTimeChecked) {
        // A guard against a reader that turns quadratic (that would take hours), not a benchmark:
        // the bound leaves room for a machine busy with other work.
        EXPECT_LT(seconds, 20.0) << "a million objects took " << seconds << " s to load";
    }
    EXPECT_TRUE(write_ok(file) == text);
}

// ---------------------------------------------------------------------------------------------
// Files on disk.

TEST(AcFiles, UnreadableFilesNameThePathAndTheReason) {
    // Nothing is created under the folder before the first read, so "missing.ac" does not exist.
    TempFolder folder;
    std::string missing = (folder.path() / "missing.ac").string();
    AcReadResult result = hostsim::ac_read_file(missing);
    // An open failure gives the path, "cannot open" and the system's reason.
    EXPECT_EQ(result.error, missing + ": cannot open: No such file or directory");
    // A folder opens on some systems but cannot be read as a file; the reader names that case
    // itself.
    result = hostsim::ac_read_file(folder.path().string());
    EXPECT_EQ(result.error, folder.path().string() + ": cannot read: it is a folder");

    std::string bad = (folder.path() / "bad.ac").string();
    write_bytes(bad, "AC3Db\nOBJECT world\nkids 1\nloc 0 0 0\n");
    result = hostsim::ac_read_file(bad);
    EXPECT_EQ(result.error.rfind(bad + ":4: expected OBJECT for a child counted by the kids line 3", 0), 0u)
        << result.error;

    // Warnings name the file they come from.
    std::string short_kids = (folder.path() / "short.ac").string();
    // kids 2 with no objects after it is a tolerated deviation. The file loads, and its warning
    // carries the real path instead of "test.ac".
    write_bytes(short_kids, "AC3Db\nOBJECT world\nkids 2\n");
    result = hostsim::ac_read_file(short_kids);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{short_kids + ":3: warning: kids count 2, but only 0 "
                                                    "objects follow: the rest count as not there"});
}

TEST(AcFiles, SavingReplacesTheFileKeepsItsPermissionsAndLeavesNoTemporary) {
    TempFolder folder;
    fs::path path = folder.path() / "scene.ac";
    write_bytes(path, "old contents\n");
    // The mode is set away from the default so that keeping it proves the save preserved it.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    AcFile file = read_ok(kSmallScene);
    ASSERT_EQ(file.objects.size(), 3u);
    // The old contents are not even a valid scene; the save replaces them whole without reading
    // them.
    ASSERT_EQ(hostsim::ac_write_file(file, path.string()), "");
    EXPECT_EQ(read_bytes(path), kSmallScene);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // Only the target remains, so the temporary written before the replace did not survive.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"scene.ac"});

    // Through a symbolic link: the target changes, the link stays a link.
    fs::path link = folder.path() / "link.ac";
    // The link points at scene.ac, and the next save goes through the link's path.
    fs::create_symlink(path, link);
    file.objects[1].name = "through the link";
    ASSERT_EQ(hostsim::ac_write_file(file, link.string()), "");
    // The link itself was not replaced by a regular file; the new content went to its target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(read_bytes(path).find("through the link"), std::string::npos);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.ac", "scene.ac"}));
}

TEST(AcFiles, AFailedSaveLeavesTheOldFileAndNoTemporary) {
    TempFolder folder;
    AcFile file = read_ok(kSmallScene);
    ASSERT_EQ(file.objects.size(), 3u);

    // No folder to put the temporary in.
    std::string nowhere = (folder.path() / "no-such-folder" / "scene.ac").string();
    // The folder is missing, so the temporary file cannot be created and the save fails before any
    // replace.
    std::string error = hostsim::ac_write_file(file, nowhere);
    EXPECT_EQ(error.rfind(nowhere + ": cannot create a temporary file", 0), 0u) << error;

    // The rename fails: a folder that is not empty stands where the file should go.
    fs::path occupied = folder.path() / "occupied.ac";
    // A non-empty folder at the target path makes the final rename fail after the temporary has
    // been written.
    fs::create_directories(occupied);
    write_bytes(occupied / "inside", "keep me");
    error = hostsim::ac_write_file(file, occupied.string());
    EXPECT_EQ(error.rfind(occupied.string() + ": cannot replace the file", 0), 0u) << error;
    // The folder and its contents are left untouched.
    EXPECT_EQ(read_bytes(occupied / "inside"), "keep me");

    // A list that is not a tree is refused before anything is touched.
    fs::path existing = folder.path() / "existing.ac";
    write_bytes(existing, "old contents\n");
    AcFile broken = file;
    // With three objects, index 5 is out of range, so object 1 has no valid parent.
    broken.objects[1].parent = 5;
    error = hostsim::ac_write_file(broken, existing.string());
    EXPECT_EQ(error.rfind(existing.string() + ": object 1", 0), 0u) << error;
    // The tree check runs before any file is created, so the old contents stay.
    EXPECT_EQ(read_bytes(existing), "old contents\n");

    // Neither failed save left a temporary behind, and nothing was created for the missing folder.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"existing.ac", "occupied.ac"}));
}

}  // namespace
