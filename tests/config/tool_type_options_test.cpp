#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "config/stored_password.h"
#include "option_set.h"
#include "platform/workbench.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

class ToolTypeOptions : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::canonical(makeTestDirectory("farsight-tooltypes"));
    }
    void TearDown() override { fs::remove_all(folder); }

    // A project icon written by the icon library, holding these tool types.
    std::string writeIcon(const char *name, const std::vector<std::string> &toolTypes) {
        const std::string base = (folder / name).string();
        DiskObject *icon = GetDefDiskObject(WBPROJECT);
        EXPECT_NE(icon, nullptr);
        if (icon == nullptr) return base;
        std::vector<char *> entries;
        for (const std::string &entry : toolTypes) entries.push_back(const_cast<char *>(entry.c_str()));
        entries.push_back(nullptr);
        char **own = icon->do_ToolTypes;
        icon->do_ToolTypes = entries.data();
        EXPECT_TRUE(PutDiskObject(base.c_str(), icon));
        icon->do_ToolTypes = own;
        FreeDiskObject(icon);
        return base;
    }

    // Opened from the desktop with these icon paths.
    LONG readDesktop(OptionSet &set, const std::vector<std::string> &icons) {
        std::vector<std::string> words = {"farsight", "--workbench"};
        words.insert(words.end(), icons.begin(), icons.end());
        std::vector<char *> argv;
        for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
        WBStartup *startup = StartProcess(static_cast<int>(argv.size()), argv.data());
        const LONG result = set.read(startup);
        EndProcess();
        return result;
    }

    LONG readToolTypes(OptionSet &set, const std::vector<std::string> &toolTypes) {
        return readDesktop(set, {writeIcon("Project", toolTypes)});
    }

    PrivateSettings settings;
    fs::path folder;
};

TEST_F(ToolTypeOptions, EveryToolTypeReachesItsField) {
    char stored[kStoredPasswordCapacity];
    encodePassword("pw", stored);
    OptionSet set;
    ASSERT_EQ(readToolTypes(set, {"HOST=myhost", "PORT=5901", "SPASS=" + std::string(stored), "ENCODERID=3",
                                  "MODEID=123", "DEPTH=16", "SERVERSCALE=2", "ZLIB=4", "JPEG=0", "CURSOR", "NOLOCAL",
                                  "NOCOPYRECT", "NOREPORTMOUSE", "NOCLIPBOARD", "NOPRIMARY", "WINDOW", "TOOLBAR", "SCREENBAR",
                                  "KBEMUL", "NOLAMIGAKEY", "NOSHARED", "VIEWONLY", "OVERLAY=50", "SCALE", "SMOOTH",
                                  "ICONIFY", "LEFT=-3", "TOP=4", "WIDTH=640", "HEIGHT=480",
                                  "FONTNAME=helvetica.font", "FONTSIZE=11", "FLAG", "UNKNOWN=kept",
                                  "VIA=[::1]:2222", "REMOTERESIZE", "NOTHREADS"}),
              0);
    EXPECT_STREQ(set.protocol.via, "[::1]:2222");
    EXPECT_STREQ(set.host, "myhost");
    EXPECT_TRUE(set.hostGiven);
    EXPECT_EQ(set.port, 5901u);
    EXPECT_STREQ(set.password, "pw");
    EXPECT_TRUE(set.passwordGiven);
    const ProtocolOptions &p = set.protocol;
    EXPECT_EQ(p.encoderId, 3u);
    EXPECT_EQ(p.depth, 16u);
    EXPECT_EQ(p.serverScale, 2u);
    EXPECT_EQ(p.zlibGiven + p.jpegGiven, 2);
    EXPECT_EQ(p.zlibLevel, 4u);
    EXPECT_EQ(p.jpegQuality, 0u);
    EXPECT_EQ(p.noLocalCursor + p.noCopyRect, 2);
    EXPECT_EQ(p.reportMouse + p.shared, 0);
    const ViewerOptions &v = set.viewer;
    EXPECT_EQ(v.screenModeChoice, kModeGiven);
    EXPECT_EQ(v.modeId, 123u);
    EXPECT_EQ(v.amigaCursor + v.noClipboard + v.toolbar + v.screenBar + v.keyboardEmulation + v.noLeftAmigaKey, 6);
    EXPECT_EQ(v.noPrimary, 1);
    EXPECT_EQ(v.displayKind, kDisplayWindow);
    EXPECT_EQ(v.viewOnly + v.smooth + v.iconify + v.blockingReads + v.remoteResize + v.noThreads, 6);
    EXPECT_EQ(v.overlayOn, 1);
    EXPECT_EQ(v.overlayThreshold, 50u);
    EXPECT_EQ(v.scale, 1u);
    EXPECT_EQ(v.left, -3);
    EXPECT_EQ(v.top, 4);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 480);
    EXPECT_STREQ(v.fontName, "helvetica.font");
    EXPECT_EQ(v.fontSize, 11);
    // The icon stays as the program icon, unknown entries and all.
    ASSERT_NE(v.programIcon, nullptr);
    EXPECT_STREQ(FindToolType(v.programIcon->do_ToolTypes, "UNKNOWN"), "kept");
    ASSERT_NE(set.programPath, nullptr);
    EXPECT_EQ(std::string(set.programPath), (folder / "Project").string());
}

TEST_F(ToolTypeOptions, ValueSyntaxEdgeCases) {
    struct Case {
        std::vector<std::string> toolTypes;
        void (*check)(const OptionSet &);
    };
    const Case cases[] = {
        {{"WINDOW=NO"}, [](const OptionSet &s) { EXPECT_EQ(s.viewer.displayKind, kDisplayWindow); }},
        {{"MODEID=0x10"},
         [](const OptionSet &s) {
             EXPECT_EQ(s.viewer.screenModeChoice, kModeGiven);
             EXPECT_EQ(s.viewer.modeId, 0u);
         }},
        {{"OVERLAY=-5"},
         [](const OptionSet &s) {
             EXPECT_EQ(s.viewer.overlayOn, 1);
             EXPECT_EQ(s.viewer.overlayThreshold, 100u);
         }},
        {{"HOST=", "PASS=pw"},
         [](const OptionSet &s) {
             EXPECT_FALSE(s.hostGiven);
             EXPECT_STREQ(s.host, "");
             EXPECT_TRUE(s.passwordGiven);
         }},
        {{"HOST=h", "SPASS="},
         [](const OptionSet &s) {
             EXPECT_TRUE(s.hostGiven);
             EXPECT_TRUE(s.passwordGiven);
             EXPECT_STREQ(s.password, "");
         }},
        {{"HOST=h", "PASS"},
         [](const OptionSet &s) {
             EXPECT_TRUE(s.passwordGiven);
             EXPECT_STREQ(s.password, "");
         }},
        {{"FLAG=0"}, [](const OptionSet &s) { EXPECT_EQ(s.viewer.blockingReads, 1); }},
        {{"FONTNAME="}, [](const OptionSet &s) { EXPECT_STREQ(s.viewer.fontName, ""); }},
        {{"SPASS=00000000000000000", "PASS=plain"}, [](const OptionSet &s) { EXPECT_STREQ(s.password, "plain"); }},
        {{"MODEID=5", "ASKMODEID"},
         [](const OptionSet &s) {
             EXPECT_EQ(s.viewer.screenModeChoice, kModeAsk);
             EXPECT_EQ(s.viewer.modeId, 5u);
         }},
        {{"NODISPLAY", "WINDOW"}, [](const OptionSet &s) { EXPECT_EQ(s.viewer.displayKind, kDisplayNone); }},
        {{"DEPTH=24", "JPEG=12"},
         [](const OptionSet &s) {
             EXPECT_EQ(s.protocol.depth, 32u);
             EXPECT_EQ(s.protocol.jpegQuality, 9u);
             EXPECT_EQ(s.protocol.jpegGiven, 1);
         }},
        {{"host=lower", "Port=1"},
         [](const OptionSet &s) {
             EXPECT_STREQ(s.host, "lower");
             EXPECT_EQ(s.port, 1u);
         }},
        // A system password for Plain may well be longer than VNC's 8 characters.
        {{"PASS=correct-horse-battery"}, [](const OptionSet &s) { EXPECT_STREQ(s.password, "correct-horse-battery"); }},
        {{"PASS=" + std::string(300, 'p')},
         [](const OptionSet &s) { EXPECT_EQ(std::string(s.password), std::string(255, 'p')); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.toolTypes));
        OptionSet set;
        ASSERT_EQ(readToolTypes(set, c.toolTypes), 0);
        c.check(set);
    }
}

TEST_F(ToolTypeOptions, ANumberToolTypeThatIsNoNumberIsTheCommandLinesBadNumberNamingIt) {
    struct Case {
        std::vector<std::string> toolTypes;
        const char *named;
    };
    const Case cases[] = {
        {{"HOST=h", "PASS=pw", "PORT=abc"}, "PORT"},
        {{"MODEID=$10"}, "MODEID"},
        {{"OVERLAY=many"}, "OVERLAY"},
        {{"FONTSIZE="}, "FONTSIZE"},
        // The first in reading order is named.
        {{"ZLIB=x", "PORT=abc", "WIDTH=wide"}, "PORT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.toolTypes));
        OptionSet set;
        const std::string icon = writeIcon("Project", c.toolTypes);
        std::vector<std::string> words = {"farsight", "--workbench", icon};
        std::vector<char *> argv;
        for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
        WBStartup *startup = StartProcess(static_cast<int>(argv.size()), argv.data());
        set.release();
        set.clear();
        CONST_STRPTR subject = nullptr;
        EXPECT_EQ(readOptions(startup, &set.programPath, set.host, &set.port, set.password, &set.viewer, &set.protocol,
                              &set.hostGiven, &set.passwordGiven, &set.problem, &subject),
                  ERROR_BAD_NUMBER);
        EndProcess();
        EXPECT_STREQ(subject, c.named);
        // The defaults, as after a command line that could not be read: nothing connects at once.
        EXPECT_FALSE(set.hostGiven);
        EXPECT_FALSE(set.passwordGiven);
        EXPECT_EQ(set.port, kDefaultPort);
        EXPECT_EQ(set.protocol.zlibGiven, 0);
    }
}

TEST_F(ToolTypeOptions, LastArgumentIsTheOneRead) {
    const std::string first = writeIcon("First", {"HOST=first"});
    const std::string second = writeIcon("Second", {"HOST=second"});
    OptionSet set;
    ASSERT_EQ(readDesktop(set, {first, second + ".info"}), 0);
    EXPECT_STREQ(set.host, "second");
}

TEST_F(ToolTypeOptions, RelativeIconIsFoundAndTheCurrentFolderComesBack) {
    writeIcon("Here", {"HOST=here"});
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    OptionSet set;
    const LONG result = readDesktop(set, {"Here"});
    const fs::path during = fs::current_path();
    fs::current_path(before);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(set.host, "here");
    EXPECT_EQ(during, folder);
}

TEST_F(ToolTypeOptions, MissingProjectIconIsAnError) {
    OptionSet set;
    EXPECT_EQ(readDesktop(set, {(folder / "Nothing").string()}), ERROR_OBJECT_NOT_FOUND);
    EXPECT_FALSE(set.hostGiven);
    EXPECT_EQ(set.port, kDefaultPort);
    EXPECT_EQ(set.viewer.programIcon, nullptr);
}

TEST_F(ToolTypeOptions, DesktopStartWithoutIconsGivesTheDefaults) {
    OptionSet set;
    // The program alone; the test program has no icon of its own beside it.
    ASSERT_FALSE(fs::exists(fs::canonical("/proc/self/exe").string() + ".info"));
    EXPECT_EQ(readDesktop(set, {}), 0);
    EXPECT_FALSE(set.hostGiven);
    EXPECT_FALSE(set.passwordGiven);
    EXPECT_EQ(set.port, kDefaultPort);
    EXPECT_EQ(set.viewer.displayKind, kDisplayOwnScreen);

    // A start message without any argument at all.
    WBStartup empty = {};
    const char *argv[] = {"farsight", "--workbench"};
    StartProcess(2, const_cast<char **>(argv));
    EXPECT_EQ(set.read(&empty), 0);
    EXPECT_EQ(set.port, kDefaultPort);
    EndProcess();
}

TEST_F(ToolTypeOptions, ProgramsOwnIconIsReadWhenOpenedAlone) {
    // A start message as for a program "farsight" living in the folder.
    const char *argv[] = {"farsight", "--workbench"};
    StartProcess(2, const_cast<char **>(argv));
    WBArg program = {Lock(folder.c_str(), SHARED_LOCK), const_cast<char *>("farsight")};
    WBStartup startup = {};
    startup.sm_NumArgs = 1;
    startup.sm_ArgList = &program;

    OptionSet set;
    EXPECT_EQ(set.read(&startup), 0);  // no icon beside it yet: the defaults
    EXPECT_FALSE(set.hostGiven);

    DiskObject *icon = GetDefDiskObject(WBTOOL);
    ASSERT_NE(icon, nullptr);
    std::string entry = "HOST=fromtool";
    char *entries[] = {&entry[0], nullptr};
    char **own = icon->do_ToolTypes;
    icon->do_ToolTypes = entries;
    EXPECT_TRUE(PutDiskObject((folder / "farsight").c_str(), icon));
    icon->do_ToolTypes = own;
    FreeDiskObject(icon);

    EXPECT_EQ(set.read(&startup), 0);
    EXPECT_STREQ(set.host, "fromtool");
    EXPECT_TRUE(set.hostGiven);
    ASSERT_NE(set.programPath, nullptr);
    EXPECT_EQ(std::string(set.programPath), (folder / "farsight").string());
    UnLock(program.wa_Lock);
    EndProcess();
}

}  // namespace
