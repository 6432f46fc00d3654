#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/workbench.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

std::string nameOf(BPTR lock) {
    char buffer[PATH_MAX];
    return NameFromLock(lock, buffer, sizeof buffer) ? buffer : "<no name>";
}

WBStartup *start(const std::vector<std::string> &words) {
    std::vector<char *> argv;
    for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
    return StartProcess(static_cast<int>(argv.size()), argv.data());
}

struct ProcessEnd {
    ~ProcessEnd() { EndProcess(); }
};

TEST(Process, ShellStartHasACliAndTheNameItWasStartedUnder) {
    ProcessEnd end;
    EXPECT_EQ(start({"./bin/viewer", "HOST=x"}), nullptr);
    EXPECT_NE(Cli(), nullptr);
    char name[64];
    ASSERT_TRUE(GetProgramName(name, sizeof name));
    EXPECT_STREQ(name, "./bin/viewer");
    char shortName[4];
    EXPECT_FALSE(GetProgramName(shortName, sizeof shortName));
    EXPECT_STREQ(shortName, "./b");
}

TEST(Process, ProgramDirIsTheFolderOfTheExecutable) {
    const fs::path executable = fs::canonical("/proc/self/exe");
    EXPECT_EQ(nameOf(GetProgramDir()), executable.parent_path().string());
}

TEST(Process, DesktopStartDescribesTheProgramAndEachIcon) {
    const fs::path executable = fs::canonical("/proc/self/exe");
    const fs::path folder = fs::canonical(makeTestDirectory("farsight-wb"));
    fs::create_directory(folder / "sub");
    const std::string before = fs::current_path().string();
    fs::current_path(folder);
    {
        ProcessEnd end;
        WBStartup *startup = start({"farsight", "--workbench", (folder / "Work.info").string(), "sub/Home",
                                    (folder / "missing" / "Gone").string()});
        ASSERT_NE(startup, nullptr);
        EXPECT_EQ(Cli(), nullptr);
        ASSERT_EQ(startup->sm_NumArgs, 4);
        const WBArg *args = startup->sm_ArgList;
        EXPECT_EQ(nameOf(args[0].wa_Lock), executable.parent_path().string());
        EXPECT_EQ(std::string(args[0].wa_Name), executable.filename().string());
        EXPECT_EQ(nameOf(args[1].wa_Lock), folder.string());
        EXPECT_STREQ(args[1].wa_Name, "Work");
        EXPECT_EQ(nameOf(args[2].wa_Lock), (folder / "sub").string());
        EXPECT_STREQ(args[2].wa_Name, "Home");
        // No folder to lock: the whole path stands beside the root lock.
        EXPECT_EQ(args[3].wa_Lock, 0);
        EXPECT_EQ(std::string(args[3].wa_Name), (folder / "missing" / "Gone").string());
    }
    fs::current_path(before);
    fs::remove_all(folder);
}

TEST(Process, DesktopStartWithoutIconsHoldsTheProgramOnly) {
    ProcessEnd end;
    WBStartup *startup = start({"farsight", "--workbench"});
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->sm_NumArgs, 1);
}

}  // namespace

namespace {

// The words as another user would read them from the process list.
std::string shown(const std::vector<char> &word) { return std::string(word.begin(), word.end() - 1); }

}  // namespace

TEST(Process, HiddenArgumentTextIsClearedInTheVectorTheProgramWasGiven) {
    struct Case {
        const char *word;
        const char *value;
        ULONG offset, length;
        std::string after;
    };
    const Case cases[] = {
        {"PASS=secret", "secret", 0, 6, std::string("PASS=\0\0\0\0\0\0", 11)},
        {"secret", "secret", 0, 6, std::string(6, '\0')},
        {"vnc://u:pw@h", "vnc://u:pw@h", 8, 2, std::string("vnc://u:\0\0@h", 12)},
        {"SPASS=abc", "abc", 1, 99, std::string("SPASS=a\0\0", 9)},  // cut at the word's end
        {"HOST=secret.example", "secret", 0, 6, "HOST=secret.example"},  // a different value
        {"PASS=secret", "secret", 6, 1, "PASS=secret"},  // nothing past the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        std::vector<char> program = {'f', '\0'};
        std::vector<char> word(c.word, c.word + std::strlen(c.word) + 1);
        char *argv[] = {program.data(), word.data(), nullptr};
        ProcessEnd end;
        StartProcess(2, argv);
        HideArgumentText(c.value, c.offset, c.length);
        EXPECT_EQ(shown(word), c.after);
        // The recorded copy, which ReadArgs would read again, is cleared alike.
        intptr_t slots[1] = {};
        RDArgs *args = ReadArgs("WORD/F", slots, nullptr);
        ASSERT_NE(args, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(slots[0])), std::string(c.after.c_str()));
        FreeArgs(args);
    }
}
