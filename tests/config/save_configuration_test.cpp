// Saving the options into a project icon: the file it goes to, the question
// before replacing one, the tool types written, and a start from it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/configuration_icon.h"
#include "config/save_configuration.h"
#include "config/stored_password.h"
#include "option_set.h"
#include "platform/host/host.h"
#include "platform/workbench.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

struct Asked {
    std::string title, text;
};
std::vector<Asked> asked;
int answer = 0;  // the button the user picks, from the left

int scriptedRequest(const char *title, const char *text, const char *const *, int) {
    asked.push_back({title, text});
    return answer;
}

class SaveConfiguration : public testing::Test {
protected:
    void SetUp() override {
        testHost = headlessHost();
        testHost.request = scriptedRequest;
        setHostForTesting(&testHost);
        asked.clear();
        answer = 0;
        folder = fs::canonical(makeTestDirectory("farsight-save"));
        setOptionDefaults(host, &port, password, &viewer, &protocol);
        save.values = SavedConfiguration{host, port, password, false, &viewer, &protocol};
    }
    void TearDown() override {
        FreeDiskObject(viewer.programIcon);
        fs::remove_all(folder);
        setHostForTesting(nullptr);
    }

    LONG saveAs(const char *fileName) {
        save.values.port = port;
        return saveConfigurationAs(&save, folder.c_str(), fileName);
    }

    // The tool types of an icon as the icon library reads them back.
    std::vector<std::string> toolTypesOf(const std::string &base) {
        std::vector<std::string> out;
        DiskObject *icon = GetDiskObject(base.c_str());
        EXPECT_NE(icon, nullptr) << base;
        if (icon == nullptr) return out;
        for (char **entry = icon->do_ToolTypes; entry != nullptr && *entry != nullptr; ++entry) out.push_back(*entry);
        FreeDiskObject(icon);
        return out;
    }
    std::vector<std::string> savedToolTypes() {
        EXPECT_EQ(saveAs("Session"), 1);
        return toolTypesOf((folder / "Session").string());
    }

    // An icon to stand for the program's own, holding these tool types.
    DiskObject *templateIcon(const std::vector<std::string> &toolTypes, UBYTE type = WBTOOL,
                             const char *defaultTool = nullptr) {
        std::vector<char *> entries;
        for (const std::string &entry : toolTypes) entries.push_back(const_cast<char *>(entry.c_str()));
        entries.push_back(nullptr);
        DiskObject *icon = GetDefDiskObject(type);
        icon->do_ToolTypes = entries.data();
        icon->do_DefaultTool = const_cast<char *>(defaultTool);
        const std::string base = (folder / "Template").string();
        EXPECT_TRUE(PutDiskObject(base.c_str(), icon));
        icon->do_ToolTypes = nullptr;
        icon->do_DefaultTool = nullptr;
        FreeDiskObject(icon);
        return GetDiskObject(base.c_str());
    }

    HostOps testHost{};
    PrivateSettings settings;
    fs::path folder;
    char host[kHostCapacity];
    ULONG port = 0;
    char password[kPasswordCapacity];
    ViewerOptions viewer{};
    ProtocolOptions protocol{};
    ConfigurationSave save{};
};

TEST_F(SaveConfiguration, TheIconFileIsTheChosenNameWithInfoAddedUnlessItEndsSoExactly) {
    struct Case {
        const char *chosen;
        const char *written;
    };
    const Case cases[] = {{"Plain", "Plain.info"},
                          {"Ends.info", "Ends.info"},
                          {"Upper.INFO", "Upper.INFO.info"},
                          {"Other.cfg", "Other.cfg.info"},
                          {"two.dots.info", "two.dots.info"}};
    for (const Case &c : cases) {
        EXPECT_EQ(saveAs(c.chosen), 1) << c.chosen;
        EXPECT_TRUE(fs::exists(folder / c.written)) << c.chosen;
    }
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), std::size(cases));
    EXPECT_TRUE(asked.empty());
}

TEST_F(SaveConfiguration, AnExistingFileIsReplacedOnlyWhenTheUserSaysOverwrite) {
    copyString(host, "first", kHostCapacity);
    ASSERT_EQ(saveAs("Session.info"), 1);
    ASSERT_TRUE(asked.empty());

    copyString(host, "second", kHostCapacity);
    answer = 1;  // Cancel
    EXPECT_EQ(saveAs("Session"), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Write configuration message...");
    EXPECT_EQ(asked[0].text, "The \"Session.info\" file already exists");
    EXPECT_EQ(toolTypesOf((folder / "Session").string())[0], "HOST=first");

    answer = 0;  // Overwrite
    EXPECT_EQ(saveAs("Session"), 1);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(toolTypesOf((folder / "Session").string())[0], "HOST=second");
}

TEST_F(SaveConfiguration, AllDefaultsWriteNoOptionToolTypes) {
    EXPECT_TRUE(savedToolTypes().empty());
    // Values at the edge of "not written".
    protocol.serverScale = 1;
    viewer.overlayOn = 1;
    viewer.overlayThreshold = 0;
    viewer.modeId = 0x50011000;  // a mode without choosing it is not saved
    EXPECT_TRUE(savedToolTypes().empty());
    viewer.fontName[0] = '\0';
    EXPECT_TRUE(savedToolTypes().empty());
    copyString(viewer.fontName, "topaz.font", kFontNameCapacity);
    viewer.fontSize = 11;
    EXPECT_EQ(savedToolTypes(), (std::vector<std::string>{"FONTNAME=topaz.font", "FONTSIZE=11"}));
}

TEST_F(SaveConfiguration, TheStoredPasswordIsWrittenWhenThereIsOneOrAConnectionIsOpen) {
    struct Case {
        const char *password;
        bool connected;
        bool written;
    };
    const Case cases[] = {{"", true, true},           {"", false, false},          {"secret", false, true},
                          {"secret", true, true},     {"eightchr", true, true},    {"ninechars", true, false},
                          {"a-system-password", false, false}};
    for (const Case &c : cases) {
        copyString(password, c.password, kPasswordCapacity);
        save.values.connected = c.connected;
        char stored[kStoredPasswordCapacity];
        encodePassword(c.password, stored);
        const std::vector<std::string> types = savedToolTypes();
        const std::vector<std::string> expected =
            c.written ? std::vector<std::string>{std::string("SPASS=") + stored} : std::vector<std::string>{};
        EXPECT_EQ(types, expected) << c.password << " " << c.connected;
        struct stat status {};
        ASSERT_EQ(stat((folder / "Session.info").c_str(), &status), 0);
        if (c.written) {
            EXPECT_EQ(status.st_mode & 0777, 0600u) << c.password << " " << c.connected;
        }
        fs::remove(folder / "Session.info");
    }
}

TEST_F(SaveConfiguration, ANewIconWithoutPasswordGetsTheUsualPermissions) {
    const mode_t mask = umask(022);
    (void)savedToolTypes();
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat((folder / "Session.info").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(SaveConfiguration, EveryOptionAwayFromItsDefaultIsWrittenInReadingOrder) {
    copyString(host, "example.org", kHostCapacity);
    port = 5901;
    protocol = {3, 32, 2, 1, 4, 1, 0, 1, 1, 0, 0};
    viewer.screenModeChoice = kModeGiven;
    viewer.modeId = 0x50011000;
    viewer.amigaCursor = viewer.noClipboard = viewer.noPrimary = viewer.toolbar = viewer.screenBar = 1;
    viewer.keyboardEmulation = viewer.noLeftAmigaKey = viewer.viewOnly = 1;
    viewer.overlayOn = 1;
    viewer.overlayThreshold = 150;
    viewer.displayKind = kDisplayWindow;
    viewer.scale = viewer.smooth = 1;
    viewer.iconify = 1;
    viewer.left = 10;
    viewer.top = 0;
    viewer.width = 640;
    viewer.height = -1;
    copyString(viewer.fontName, "DejaVu Sans.font", kFontNameCapacity);
    viewer.fontSize = 11;
    viewer.blockingReads = 1;
    viewer.remoteResize = 1;
    viewer.noThreads = 1;
    copyString(protocol.via, "me@gateway.example:2222", kViaCapacity);
    const std::vector<std::string> expected = {
        "HOST=example.org", "PORT=5901",   "ENCODERID=3", "MODEID=1342246912",
        "DEPTH=32",         "SERVERSCALE=2", "ZLIB=4",    "JPEG=0", "CURSOR",
        "NOLOCAL",          "NOCOPYRECT",  "NOCLIPBOARD", "NOPRIMARY",   "NOREPORTMOUSE",
        "WINDOW",           "TOOLBAR",     "SCREENBAR",   "KBEMUL",
        "NOLAMIGAKEY",      "NOSHARED",    "VIEWONLY",    "OVERLAY=150",
        "SCALE",            "SMOOTH",      "ICONIFY",     "LEFT=10",
        "TOP=0",            "WIDTH=640",   "FONTNAME=DejaVu Sans.font", "FONTSIZE=11",
        "VIA=me@gateway.example:2222", "FLAG", "REMOTERESIZE", "NOTHREADS"};
    EXPECT_EQ(savedToolTypes(), expected);
}

TEST_F(SaveConfiguration, OldOptionEntriesGoAndUnknownOnesStayBehindOurs) {
    viewer.programIcon = templateIcon({"HOST=old", "DONOTWAIT", "host=older", "PASS=plain", "WINDOW", "CX_PRIORITY=5"});
    copyString(host, "new", kHostCapacity);
    EXPECT_EQ(savedToolTypes(), (std::vector<std::string>{"HOST=new", "PORT=5900", "DONOTWAIT", "CX_PRIORITY=5"}));
    // The template is as it was loaded.
    ASSERT_NE(viewer.programIcon->do_ToolTypes, nullptr);
    EXPECT_STREQ(viewer.programIcon->do_ToolTypes[0], "HOST=old");
    EXPECT_EQ(viewer.programIcon->do_Type, WBTOOL);
}

TEST_F(SaveConfiguration, ANewIconStartsTheProgramAndASavedProjectKeepsItsTool) {
    save.programPath = "/programs/farsight";
    DiskObject *icon = nullptr;
    ASSERT_EQ(saveAs("Fresh"), 1);
    icon = GetDiskObject((folder / "Fresh").c_str());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->do_Type, WBPROJECT);
    EXPECT_STREQ(icon->do_DefaultTool, "/programs/farsight");
    EXPECT_EQ(icon->do_CurrentX, NO_ICON_POSITION);
    EXPECT_EQ(icon->do_CurrentY, NO_ICON_POSITION);
    EXPECT_EQ(icon->do_StackSize, 16384);
    FreeDiskObject(icon);

    // Started through a project icon saved elsewhere: its tool stays.
    viewer.programIcon = templateIcon({"HOST=a"}, WBPROJECT, "/elsewhere/farsight");
    ASSERT_EQ(saveAs("Again"), 1);
    icon = GetDiskObject((folder / "Again").c_str());
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(icon->do_DefaultTool, "/elsewhere/farsight");
    FreeDiskObject(icon);
}

TEST_F(SaveConfiguration, TheCollectedValuesAreThoseWritten) {
    save.collect = [](void *, SavedConfiguration *values) {
        values->host = "collected";
        values->port = 5905;
    };
    EXPECT_EQ(savedToolTypes(), (std::vector<std::string>{"HOST=collected", "PORT=5905"}));
}

TEST_F(SaveConfiguration, AWriteErrorIsShownWithTheSystemsTextAndAMissingDrawerFailsQuietly) {
    EXPECT_EQ(saveAs("no/such/folder/Session"), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Write configuration error...");
    EXPECT_EQ(asked[0].text, "directory not found");

    asked.clear();
    EXPECT_EQ(saveConfigurationAs(&save, (folder / "missing").c_str(), "Session"), -6);
    EXPECT_TRUE(asked.empty());
}

TEST_F(SaveConfiguration, ALinkInTheIconsPlaceIsReplacedAndWhatItPointsAtIsLeftAlone) {
    const fs::path victim = folder.parent_path() / (folder.filename().string() + "-victim");
    for (const char *secret : {"secret", ""}) {
        SCOPED_TRACE(std::string("password \"") + secret + "\"");
        { std::ofstream(victim) << "another user's file"; }
        chmod(victim.c_str(), 0644);
        fs::remove(folder / "Session.info");
        fs::create_symlink(victim, folder / "Session.info");
        copyString(password, secret, kPasswordCapacity);
        asked.clear();
        EXPECT_EQ(saveAs("Session"), 1);
        // Asked whether to overwrite (the answer was Overwrite), and nothing else.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "Write configuration message...");
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another user's file");
        struct stat status {};
        ASSERT_EQ(stat(victim.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0644u);
        ASSERT_EQ(lstat((folder / "Session.info").c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        if (secret[0] != '\0') EXPECT_EQ(status.st_mode & 07777, 0600u);
        DiskObject *written = GetDiskObject((folder / "Session").c_str());
        EXPECT_NE(written, nullptr);
        FreeDiskObject(written);
    }
    fs::remove(victim);
}

TEST_F(SaveConfiguration, ADrawerOthersMayWriteInIsRefusedWithTheReason) {
    for (mode_t mode : {0777, 01777, 0770}) {
        chmod(folder.c_str(), mode);
        asked.clear();
        EXPECT_EQ(saveAs("Session"), 1);
        ASSERT_EQ(asked.size(), 1u) << std::oct << mode;
        EXPECT_EQ(asked[0].title, "Write configuration error...");
        EXPECT_EQ(asked[0].text, "folder belongs to another user or others may write in it");
        EXPECT_TRUE(fs::is_empty(folder)) << std::oct << mode;
    }
    chmod(folder.c_str(), 0700);
}

TEST_F(SaveConfiguration, AStartFromTheSavedIconReachesTheSameOptions) {
    copyString(host, "127.0.0.1", kHostCapacity);
    port = 5907;
    copyString(password, "pw", kPasswordCapacity);
    protocol.encoderId = 4;
    protocol.depth = 8;
    protocol.jpegGiven = 1;
    protocol.jpegQuality = 0;
    protocol.shared = 0;
    viewer.displayKind = kDisplayNone;
    viewer.screenModeChoice = kModeAsk;
    viewer.overlayOn = 1;
    viewer.overlayThreshold = 100;
    viewer.toolbar = 1;
    viewer.width = 800;
    viewer.fontSize = 13;
    save.programPath = "farsight";
    ASSERT_EQ(saveAs("Start"), 1);

    const std::string base = (folder / "Start").string();
    std::vector<char *> argv = {const_cast<char *>("farsight"), const_cast<char *>("--workbench"),
                                const_cast<char *>(base.c_str())};
    OptionSet read;
    WBStartup *startup = StartProcess(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(read.read(startup), 0);
    EndProcess();
    EXPECT_STREQ(read.host, host);
    EXPECT_EQ(read.port, port);
    EXPECT_STREQ(read.password, password);
    EXPECT_TRUE(read.hostGiven);
    EXPECT_TRUE(read.passwordGiven);
    EXPECT_EQ(std::memcmp(&read.protocol, &protocol, sizeof protocol), 0);
    ViewerOptions expected = viewer;
    expected.programIcon = read.viewer.programIcon;
    expected.screenDepth = read.viewer.screenDepth;
    EXPECT_EQ(std::memcmp(&read.viewer, &expected, sizeof expected), 0);
}

}  // namespace
