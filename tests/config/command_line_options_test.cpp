#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/stored_password.h"
#include "option_set.h"

namespace {

TEST(CommandLineOptions, NoWordsGiveTheDefaults) {
    PrivateSettings settings;
    OptionSet set;
    EXPECT_EQ(set.readCommandLine({}), 0);
    EXPECT_FALSE(set.hostGiven);
    EXPECT_FALSE(set.passwordGiven);
    EXPECT_STREQ(set.host, "");
    EXPECT_STREQ(set.password, "");
    EXPECT_EQ(set.port, kDefaultPort);
    EXPECT_EQ(set.protocol.serverScale, 1u);
    EXPECT_EQ(set.viewer.displayKind, kDisplayOwnScreen);
    EXPECT_STREQ(set.viewer.fontName, "topaz.font");
}

TEST(CommandLineOptions, EveryKeywordReachesItsField) {
    PrivateSettings settings;
    OptionSet set;
    ASSERT_EQ(set.readCommandLine({"myhost", "PORT=5901", "PASS=pw", "ENCODERID=3", "MODEID=123", "DEPTH=16",
                                   "SERVERSCALE=2", "ZLIB=4", "JPEG=0", "CURSOR", "NOLOCAL", "NOCOPYRECT",
                                   "NOREPORTMOUSE", "NOCLIPBOARD", "NOPRIMARY", "WINDOW", "TOOLBAR", "SCREENBAR", "KBEMUL",
                                   "NOLAMIGAKEY", "NOSHARED", "VIEWONLY", "OVERLAY=50", "SCALE", "SMOOTH", "ICONIFY",
                                   "LEFT=-3", "TOP=4", "WIDTH=640", "HEIGHT=480", "FONTNAME=helvetica.font",
                                   "FONTSIZE=11", "FLAG", "VIA=me@gateway.example:2222", "REMOTERESIZE",
                                   "NOTHREADS"}),
              0);
    EXPECT_STREQ(set.protocol.via, "me@gateway.example:2222");
    EXPECT_STREQ(set.host, "myhost");
    EXPECT_TRUE(set.hostGiven);
    EXPECT_EQ(set.port, 5901u);
    EXPECT_STREQ(set.password, "pw");
    EXPECT_TRUE(set.passwordGiven);
    const ProtocolOptions &p = set.protocol;
    EXPECT_EQ(p.encoderId, 3u);
    EXPECT_EQ(p.depth, 16u);
    EXPECT_EQ(p.serverScale, 2u);
    EXPECT_EQ(p.zlibGiven, 1);
    EXPECT_EQ(p.zlibLevel, 4u);
    EXPECT_EQ(p.jpegGiven, 1);
    EXPECT_EQ(p.jpegQuality, 0u);
    EXPECT_EQ(p.noLocalCursor, 1);
    EXPECT_EQ(p.noCopyRect, 1);
    EXPECT_EQ(p.reportMouse, 0);
    EXPECT_EQ(p.shared, 0);
    const ViewerOptions &v = set.viewer;
    EXPECT_EQ(v.screenModeChoice, kModeGiven);
    EXPECT_EQ(v.modeId, 123u);
    EXPECT_EQ(v.amigaCursor, 1);
    EXPECT_EQ(v.noClipboard, 1);
    EXPECT_EQ(v.noPrimary, 1);
    EXPECT_EQ(v.displayKind, kDisplayWindow);
    EXPECT_EQ(v.toolbar + v.screenBar + v.keyboardEmulation + v.noLeftAmigaKey + v.viewOnly, 5);
    EXPECT_EQ(v.overlayOn, 1);
    EXPECT_EQ(v.remoteResize, 1);
    EXPECT_EQ(v.noThreads, 1);
    EXPECT_EQ(v.overlayThreshold, 50u);
    EXPECT_EQ(v.scale, 1u);
    EXPECT_EQ(v.smooth + v.iconify + v.blockingReads, 3);
    EXPECT_EQ(v.left, -3);
    EXPECT_EQ(v.top, 4);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 480);
    EXPECT_STREQ(v.fontName, "helvetica.font");
    EXPECT_EQ(v.fontSize, 11);
}

TEST(CommandLineOptions, LaterOptionsOfTheSameFieldWin) {
    PrivateSettings settings;
    char stored[kStoredPasswordCapacity];
    encodePassword("fromspass", stored);
    OptionSet set;
    ASSERT_EQ(set.readCommandLine({"SPASS=" + std::string(stored), "PASS=plain", "MODEID=77", "ASKMODEID",
                                   "NODISPLAY", "WINDOW"}),
              0);
    EXPECT_STREQ(set.password, "plain");
    EXPECT_EQ(set.viewer.screenModeChoice, kModeAsk);
    EXPECT_EQ(set.viewer.modeId, 77u);
    EXPECT_EQ(set.viewer.displayKind, kDisplayNone);

    ASSERT_EQ(set.readCommandLine({"SPASS", stored}), 0);
    EXPECT_STREQ(set.password, "fromspas");  // a stored password holds 8 characters at most
    EXPECT_TRUE(set.passwordGiven);
}

TEST(CommandLineOptions, TextsAreCutToTheirFields) {
    PrivateSettings settings;
    OptionSet set;
    const std::string longHost(1100, 'h');
    const std::string longPassword(300, 'p');
    ASSERT_EQ(set.readCommandLine({"HOST=" + longHost, "PASS=" + longPassword, "FONTNAME=" + std::string(40, 'f')}), 0);
    EXPECT_EQ(std::string(set.host), longHost.substr(0, 1024));
    EXPECT_EQ(std::string(set.password), longPassword.substr(0, 255));
    EXPECT_EQ(std::string(set.viewer.fontName), std::string(31, 'f'));
}

TEST(CommandLineOptions, MarksFollowWhatWasGiven) {
    PrivateSettings settings;
    OptionSet set;
    ASSERT_EQ(set.readCommandLine({"myhost"}), 0);
    EXPECT_TRUE(set.hostGiven);
    EXPECT_FALSE(set.passwordGiven);
    EXPECT_STREQ(set.host, "myhost");

    ASSERT_EQ(set.readCommandLine({"myhost", "PASS="}), 0);
    EXPECT_TRUE(set.passwordGiven);
    EXPECT_STREQ(set.password, "");

    ASSERT_EQ(set.readCommandLine({"HOST="}), 0);  // an empty host still counts here
    EXPECT_TRUE(set.hostGiven);

    ASSERT_EQ(set.readCommandLine({"SPASS="}), 0);
    EXPECT_TRUE(set.passwordGiven);
    EXPECT_STREQ(set.password, "");
}

TEST(CommandLineOptions, NumbersAreNormalisedAfterReading) {
    PrivateSettings settings;
    OptionSet set;
    ASSERT_EQ(set.readCommandLine({"DEPTH=5", "ZLIB=10", "JPEG=-3", "FONTSIZE=0"}), 0);
    EXPECT_EQ(set.protocol.depth, 6u);
    EXPECT_EQ(set.protocol.zlibLevel, 9u);
    EXPECT_EQ(set.protocol.zlibGiven, 1);
    EXPECT_EQ(set.protocol.jpegQuality, 9u);
    EXPECT_EQ(set.viewer.fontSize, 1);
}

TEST(CommandLineOptions, NegativeOverlayChangesNothing) {
    PrivateSettings settings;
    OptionSet set;
    ASSERT_EQ(set.readCommandLine({"OVERLAY=-5"}), 0);
    EXPECT_EQ(set.viewer.overlayOn, 0);
    EXPECT_EQ(set.viewer.overlayThreshold, 100u);
    ASSERT_EQ(set.readCommandLine({"OVERLAY=0"}), 0);
    EXPECT_EQ(set.viewer.overlayOn, 1);
    EXPECT_EQ(set.viewer.overlayThreshold, 0u);
}

TEST(CommandLineOptions, ReadArgsErrorsComeBackAndLeaveTheDefaults) {
    PrivateSettings settings;
    struct Case {
        std::vector<std::string> words;
        LONG error;
    };
    const Case cases[] = {
        {{"PORT=abc"}, ERROR_BAD_NUMBER},
        {{"WINDOW", "HOST"}, ERROR_KEY_NEEDS_ARG},
        {{"h", "1", "p", "s", "x"}, ERROR_BAD_NUMBER},  // ENCODERID is the next free item
        // Eighteen items take words; DEPTH is given by its keyword.
        {{"DEPTH=5", "h", "1", "p", "s", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "f", "13", "c", "extra"},
         ERROR_TOO_MANY_ARGS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        OptionSet set;
        EXPECT_EQ(set.readCommandLine(c.words), c.error);
        EXPECT_EQ(set.protocol.depth, 0u);
        EXPECT_EQ(set.port, kDefaultPort);
        EXPECT_STREQ(set.host, "");
        EXPECT_FALSE(set.hostGiven);
    }
}

TEST(CommandLineOptions, CryptPrintsTheStoredFormAndEnds) {
    PrivateSettings settings;
    char expected[kStoredPasswordCapacity];
    encodePassword("secret", expected);
    OptionSet set;
    testing::internal::CaptureStdout();
    const LONG result = set.readCommandLine({"CRYPT=secret", "myhost"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(expected) + "\n");
    EXPECT_LT(result, 0);
    EXPECT_STREQ(set.host, "myhost");  // the other options are read all the same
}

TEST(CommandLineOptions, ProgramPathIsTheExecutablesFolderAndStartName) {
    PrivateSettings settings;
    OptionSet set;
    ASSERT_EQ(set.readCommandLine({}, "some/where/farsight"), 0);
    ASSERT_NE(set.programPath, nullptr);
    const std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    EXPECT_EQ(std::string(set.programPath), (folder / "farsight").string());
}

}  // namespace

// A listening viewer waits where servers call by default; a port given, by
// PORT or in the host, is where it waits instead.
TEST(CommandLineOptions, ListenWaitsOnPort5500UnlessAPortIsGiven) {
    struct Case {
        std::vector<std::string> words;
        UWORD listen;
        ULONG port;
    };
    const Case cases[] = {
        {{"LISTEN"}, 1, 5500},
        {{"LISTEN", "PORT=5600"}, 1, 5600},
        {{"h:5700", "LISTEN"}, 1, 5700},
        {{"h"}, 0, 5900},
    };
    PrivateSettings settings;
    for (const Case &c : cases) {
        OptionSet set;
        ASSERT_EQ(set.readCommandLine(c.words), 0) << c.words[0];
        EXPECT_EQ(set.viewer.listen, c.listen) << c.words[0];
        EXPECT_EQ(set.port, c.port) << c.words[0];
    }
}
