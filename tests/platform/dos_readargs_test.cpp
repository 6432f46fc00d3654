#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace {

constexpr size_t kMaxItems = 8;

// Parses words as the command line of a shell start.
struct Parse {
    RDArgs *args = nullptr;
    LONG error = 0;
    std::array<intptr_t, kMaxItems> slots = {};

    Parse(const char *argTemplate, const std::vector<std::string> &words, std::array<intptr_t, kMaxItems> preset = {}) {
        std::vector<char *> argv = {const_cast<char *>("farsight")};
        for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
        StartProcess(static_cast<int>(argv.size()), argv.data());
        slots = preset;
        SetIoErr(0);
        args = ReadArgs(argTemplate, slots.data(), nullptr);
        error = args == nullptr ? IoErr() : 0;
    }
    ~Parse() {
        FreeArgs(args);
        EndProcess();
    }
    std::string text(size_t slot) const {
        return slots[slot] != 0 ? std::string(reinterpret_cast<const char *>(slots[slot])) : std::string("<none>");
    }
    LONG number(size_t slot) const { return *reinterpret_cast<const LONG *>(slots[slot]); }
    std::vector<std::string> list(size_t slot) const {
        std::vector<std::string> texts;
        for (auto *entry = reinterpret_cast<const char *const *>(slots[slot]); entry != nullptr && *entry != nullptr; ++entry)
            texts.emplace_back(*entry);
        return texts;
    }
};

// A cut of the program's own template: texts, a number, a switch with an
// alias, a keyword-only item, another number.
constexpr char kTemplate[] = "HOST,PORT/N,PASS,AMIGACURSOR=CURSOR/S,WINDOW/S,FONTNAME/K,LEFT/N";
enum { kHost, kPort, kPass, kCursor, kWindow, kFontName, kLeft };

struct WordsCase {
    std::vector<std::string> words;
    std::string host, pass, fontName;
    LONG port;  // -1 = not given
    bool cursor, window;
};

TEST(ReadArgs, FillsSlotsFromWords) {
    const WordsCase cases[] = {
        {{"myhost"}, "myhost", "<none>", "<none>", -1, false, false},
        {{"myhost", "5901", "secret"}, "myhost", "secret", "<none>", 5901, false, false},
        {{"PORT=5901", "myhost"}, "myhost", "<none>", "<none>", 5901, false, false},
        {{"port", "5902", "HoSt", "a"}, "a", "<none>", "<none>", 5902, false, false},
        {{"cursor", "h"}, "h", "<none>", "<none>", -1, true, false},
        {{"AmigaCursor", "window"}, "<none>", "<none>", "<none>", -1, true, true},
        {{"PASS="}, "<none>", "", "<none>", -1, false, false},
        {{"HOST=a=b"}, "a=b", "<none>", "<none>", -1, false, false},
        {{"FONTNAME", "topaz.font", "h"}, "h", "<none>", "topaz.font", -1, false, false},
        {{"fontname=x", "PASS", "PORT"}, "<none>", "PORT", "x", -1, false, false},
        {{"name=value"}, "name=value", "<none>", "<none>", -1, false, false},
        {{"PORT=-5", "PORT", " 7"}, "<none>", "<none>", "<none>", 7, false, false},
        {{"HOST=first", "HOST=second"}, "second", "<none>", "<none>", -1, false, false},
    };
    for (const WordsCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        Parse parse(kTemplate, c.words);
        ASSERT_NE(parse.args, nullptr) << parse.error;
        EXPECT_EQ(parse.text(kHost), c.host);
        EXPECT_EQ(parse.text(kPass), c.pass);
        EXPECT_EQ(parse.text(kFontName), c.fontName);
        if (c.port < 0) {
            EXPECT_EQ(parse.slots[kPort], 0);
        } else {
            EXPECT_EQ(parse.number(kPort), c.port);
        }
        EXPECT_EQ(parse.slots[kCursor] != 0, c.cursor);
        EXPECT_EQ(parse.slots[kWindow] != 0, c.window);
    }
}

struct ErrorCase {
    const char *argTemplate;
    std::vector<std::string> words;
    LONG error;
};

TEST(ReadArgs, ReportsErrorsAndLeavesSlotsAlone) {
    const ErrorCase cases[] = {
        {kTemplate, {"HOST"}, ERROR_KEY_NEEDS_ARG},
        {kTemplate, {"h", "FONTNAME"}, ERROR_KEY_NEEDS_ARG},
        {kTemplate, {"h", "1", "p", "2", "extra"}, ERROR_TOO_MANY_ARGS},
        {kTemplate, {"PORT=abc"}, ERROR_BAD_NUMBER},
        {kTemplate, {"PORT=12x"}, ERROR_BAD_NUMBER},
        {kTemplate, {"PORT="}, ERROR_BAD_NUMBER},
        {kTemplate, {"HOST=h", "notanumber"}, ERROR_BAD_NUMBER},  // the next free item is PORT
        {kTemplate, {"WINDOW=1"}, ERROR_LINE_TOO_LONG},
        {"FILE/A,TO", {"TO", "x"}, ERROR_REQUIRED_ARG_MISSING},
        {"FILES/M/A", {}, ERROR_REQUIRED_ARG_MISSING},
        {"A/X", {}, ERROR_BAD_TEMPLATE},
        {"A,,B", {}, ERROR_BAD_TEMPLATE},
        {"A=,B", {}, ERROR_BAD_TEMPLATE},
        {"A/M,B/M", {}, ERROR_BAD_TEMPLATE},
        {"A/S/N", {}, ERROR_BAD_TEMPLATE},
        {"A/", {}, ERROR_BAD_TEMPLATE},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(std::string(c.argTemplate) + " " + testing::PrintToString(c.words));
        std::array<intptr_t, kMaxItems> preset;
        preset.fill(42);
        Parse parse(c.argTemplate, c.words, preset);
        EXPECT_EQ(parse.args, nullptr);
        EXPECT_EQ(parse.error, c.error);
        EXPECT_EQ(parse.slots, preset);
    }
}

TEST(ReadArgs, MultipleItemGivesTheLastWordsToRequiredItemsAfterIt) {
    Parse parse("FROM/M/A,TO/A,QUIET/S", {"a", "QUIET", "b", "c"});
    ASSERT_NE(parse.args, nullptr) << parse.error;
    EXPECT_EQ(parse.list(0), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(parse.text(1), "c");
    EXPECT_NE(parse.slots[2], 0);
}

TEST(ReadArgs, MultipleNumbersPointAtLongs) {
    Parse parse("SIZES/M/N", {"1", "-2", "30"});
    ASSERT_NE(parse.args, nullptr) << parse.error;
    auto *numbers = reinterpret_cast<LONG *const *>(parse.slots[0]);
    EXPECT_EQ(*numbers[0], 1);
    EXPECT_EQ(*numbers[1], -2);
    EXPECT_EQ(*numbers[2], 30);
    EXPECT_EQ(numbers[3], nullptr);
}

TEST(ReadArgs, FinalItemTakesTheRestOfTheLine) {
    Parse byPosition("NAME/K,COMMAND/F", {"echo", "NAME=x", "b"});
    ASSERT_NE(byPosition.args, nullptr) << byPosition.error;
    EXPECT_EQ(byPosition.text(1), "echo NAME=x b");
    EXPECT_EQ(byPosition.slots[0], 0);

    Parse byKeyword("NAME/K,COMMAND/F", {"NAME", "n", "COMMAND", "one", "two"});
    ASSERT_NE(byKeyword.args, nullptr) << byKeyword.error;
    EXPECT_EQ(byKeyword.text(0), "n");
    EXPECT_EQ(byKeyword.text(1), "one two");
}

TEST(ReadArgs, ToggleFlipsTheCallersValue) {
    Parse on("BEEP/T,FLASH/T", {"BEEP"}, {0, DOSTRUE});
    ASSERT_NE(on.args, nullptr) << on.error;
    EXPECT_EQ(on.slots[0], DOSTRUE);
    EXPECT_EQ(on.slots[1], DOSTRUE);  // not given: the caller's value stays
    Parse off("BEEP/T", {"beep"}, {DOSTRUE});
    EXPECT_EQ(off.slots[0], 0);
}

TEST(ReadArgs, ValuesLiveUntilFreeArgs) {
    std::vector<std::string> words = {"PORT=5900", "myhost"};
    Parse parse(kTemplate, words);
    ASSERT_NE(parse.args, nullptr);
    words.assign(2, std::string(64, 'x'));  // the caller's words may change
    EXPECT_EQ(parse.number(kPort), 5900);
    EXPECT_EQ(parse.text(kHost), "myhost");
}

TEST(ReadArgs, DesktopStartHasNoCommandLine) {
    Parse parse(kTemplate, {"--workbench", "some/icon"});
    ASSERT_NE(parse.args, nullptr) << parse.error;
    EXPECT_EQ(parse.slots, (std::array<intptr_t, kMaxItems>{}));
}

TEST(ReadArgs, UsesAndKeepsTheCallersRecord) {
    const char *argv[] = {"farsight", "h"};
    StartProcess(2, const_cast<char **>(argv));
    RDArgs own = {};
    intptr_t slots[kMaxItems] = {};
    ASSERT_EQ(ReadArgs(kTemplate, slots, &own), &own);
    EXPECT_STREQ(reinterpret_cast<const char *>(slots[kHost]), "h");
    FreeArgs(&own);
    EXPECT_EQ(own.rda_Host, nullptr);
    EndProcess();
}

}  // namespace

namespace {

// What a parse printed on standard output.
std::string printedBy(const std::vector<std::string> &words, LONG *error, bool *gotArgs) {
    testing::internal::CaptureStdout();
    {
        Parse parse(kTemplate, words);
        *error = parse.error;
        *gotArgs = parse.args != nullptr;
    }
    return testing::internal::GetCapturedStdout();
}

TEST(ReadArgs, QuestionMarkOrHelpAloneListsTheTemplateOneItemALine) {
    const std::string expected = "HOST\nPORT/N\nPASS\nAMIGACURSOR=CURSOR/S\nWINDOW/S\nFONTNAME/K\nLEFT/N\n";
    for (const char *word : {"?", "--help"}) {
        LONG error = -1;
        bool gotArgs = true;
        EXPECT_EQ(printedBy({word}, &error, &gotArgs), expected) << word;
        EXPECT_FALSE(gotArgs) << word;
        EXPECT_EQ(error, 0) << word;
    }
    // Beside other words a "?" is just a value.
    LONG error = -1;
    bool gotArgs = false;
    EXPECT_EQ(printedBy({"myhost", "PASS", "?"}, &error, &gotArgs), "");
    EXPECT_TRUE(gotArgs);
}

}  // namespace
