// A quoted Tcl word, evaluated the way the plug-in will send it: through the host's tcl_command
// into hostsim's real interpreter, as `set ::layer::name(3) WORD`. The variable must then hold
// the text byte for byte, and nothing in it may run.
#include <gtest/gtest.h>

#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <unistd.h>

#include "host/host.h"
#include "hostsim/session.h"
#include "hostsim/tcl_bridge.h"
#include "plugin/tcl_word.h"

namespace {

std::string quoted(const std::string &text) {
    char *word = tcl_word_bytes(text.data(), text.size());
    EXPECT_NE(word, nullptr);
    const std::string result = word != nullptr ? word : "";
    std::free(word);
    return result;
}

class TclWordTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override {
        hostsim::reset_session();
        std::string error;
        ASSERT_TRUE(hostsim::start_interpreter(error)) << error;
        interp = hostsim::interpreter();
        // What would show that a word ran: a command, a variable, a file.
        ASSERT_EQ(
            Tcl_Eval(interp, "set x VARIABLE; proc ran {args} {set ::ran 1}; namespace eval ::layer {}"),
            TCL_OK);
        std::remove(kTouched);
    }
    void TearDown() override {
        hostsim::stop_interpreter();
        hostsim::reset_session();
    }

    // Sends text as the plug-in will and returns the variable's bytes (empty with a failure
    // when the command failed).
    std::string round_trip(const std::string &text) {
        char *word = tcl_word_bytes(text.data(), text.size());
        if (word == nullptr) {
            ADD_FAILURE() << "no word";
            return {};
        }
        const int status = tcl_command("set ::layer::name(%d) %s", 3, word);
        std::free(word);
        EXPECT_EQ(status, TCL_OK) << Tcl_GetStringResult(interp);
        Tcl_Obj *value = Tcl_GetVar2Ex(interp, "::layer::name", "3", TCL_GLOBAL_ONLY);
        if (value == nullptr) {
            ADD_FAILURE() << "the variable was not set";
            return {};
        }
        int length = 0;
        const char *bytes = Tcl_GetStringFromObj(value, &length);
        return std::string(bytes, static_cast<std::size_t>(length));
    }

    bool something_ran() const {
        return Tcl_GetVar(interp, "::ran", TCL_GLOBAL_ONLY) != nullptr || access(kTouched, F_OK) == 0;
    }

    static constexpr const char *kTouched = "/tmp/layer_tcl_word_test_touched";
    Tcl_Interp *interp = nullptr;
};

struct NastyText {
    const char *what;
    std::string text;
};

// Failures name the case, not its bytes.
void PrintTo(const NastyText &value, std::ostream *out) {
    *out << value.what;
}

const NastyText nasty_texts[] = {
    {"empty", ""},
    {"plain", "Wings and tail"},
    {"command substitution", "[exec touch /tmp/layer_tcl_word_test_touched]"},
    {"a command of ours", "[ran]"},
    {"variable", "$x"},
    {"variable in braces", "${x}"},
    {"array variable", "$x(1)"},
    {"open brace", "{"},
    {"close brace", "}"},
    {"braces", "{a b} {c"},
    {"expansion", "{*}{a b}"},
    {"backslash", "\\"},
    {"backslash at the end", "name\\"},
    {"backslash and letter", "\\n\\t\\x41\\u0041\\101"},
    {"backslash newline", "a\\\nb"},
    {"double quote", "\""},
    {"quoted", "\"a b\""},
    {"semicolon", "a; ran"},
    {"hash", "#"},
    {"hash and a command", "# comment\nran"},
    {"newline", "a\nb"},
    {"newline then digits", "\n7777"},
    {"control byte then digits", std::string(1, '\x01') + "abcdef0123"},
    {"tab", "\t"},
    {"carriage return", "\r"},
    {"spaces only", "   "},
    {"leading and trailing spaces", " a "},
    {"percent signs", "%d %s %n %%"},
    {"UTF-8", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
    {"four-byte UTF-8", "\xf0\x9f\x98\x80"},
    {"DEL", "\x7f"},
    {"every ASCII punctuation", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
};

class NastyTextTest : public TclWordTest, public ::testing::WithParamInterface<NastyText> {};

TEST_P(NastyTextTest, ArrivesByteForByteAndRunsNothing) {
    const NastyText &nasty = GetParam();
    EXPECT_EQ(round_trip(nasty.text), nasty.text) << nasty.what << ": " << quoted(nasty.text);
    EXPECT_FALSE(something_ran()) << nasty.what;
    EXPECT_STREQ(Tcl_GetVar(interp, "x", TCL_GLOBAL_ONLY), "VARIABLE");
}

INSTANTIATE_TEST_SUITE_P(TclWord, NastyTextTest, ::testing::ValuesIn(nasty_texts),
                         [](const auto &test) { return "case" + std::to_string(test.index); });

TEST_F(TclWordTest, EveryByteAloneArrivesAsItIs) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(round_trip(text), text) << "byte " << byte << ": " << quoted(text);
    }
    EXPECT_FALSE(something_ran());
}

TEST_F(TclWordTest, EveryByteTogetherArrivesAsItIs) {
    std::string text;
    for (int byte = 1; byte < 256; ++byte)
        text.push_back(static_cast<char>(byte));
    EXPECT_EQ(round_trip(text), text);
    EXPECT_FALSE(something_ran());
}

// Invalid UTF-8 reaches the variable as it is; only a conversion to characters and back turns
// each such byte into the UTF-8 form of its Latin-1 character (documented in tcl_word.h).
TEST_F(TclWordTest, InvalidUtf8ArrivesAsItIsUntilConvertedToCharacters) {
    const std::string text = "q\xffz\xc3";
    EXPECT_EQ(round_trip(text), text);
    // Some commands keep the bytes (string range, regsub), others convert (string map, append).
    ASSERT_EQ(Tcl_Eval(interp, "string map {x y} $::layer::name(3)"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "q\xc3\xbfz\xc3\x83");
}

TEST_F(TclWordTest, TheWordIsOneWord) {
    char *word = tcl_word_bytes("a b [c] $d", 10);
    ASSERT_NE(word, nullptr);
    const int status = tcl_command("llength [list %s]", word);
    std::free(word);
    ASSERT_EQ(status, TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
}

// The form of the word itself: no escape that Tcl would read as more than one byte.
TEST(TclWordForm, LettersDigitsAndHighBytesStandAloneControlBytesAreThreeDigitOctal) {
    EXPECT_EQ(quoted("aZ09"), "aZ09");
    EXPECT_EQ(quoted("\xc3\xa9"), "\xc3\xa9");
    EXPECT_EQ(quoted("a b"), "a\\ b");
    EXPECT_EQ(quoted("\n7"), "\\0127");
    EXPECT_EQ(quoted("\x7f"), "\\177");
    EXPECT_EQ(quoted(""), "{}");
    EXPECT_EQ(quoted(std::string("a\0b", 3)), "a\\000b");
    EXPECT_EQ(tcl_word_bytes(nullptr, 1), nullptr);
}

}  // namespace
