// A server that renames its desktop during the session: the real program, on
// a real X server (Xvfb, SDL host), shows the new name in its window's title,
// where the window manager and the user read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rfb/encodings.h"
#include "support/program_on_x.h"
#include "support/rfb_bytes.h"
#include "support/script_pieces.h"
#include "support/scripted_server.h"

namespace {

constexpr ULONG kWidth = 160, kHeight = 100;

TEST(DesktopNameOnX, TheWindowTitleFollowsTheServersNewName) {
    if (const std::string missing = missingProgram({"Xvfb", "xdotool"}); !missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    const std::string renamed = "renamed \x1b desktop";
    RfbBytes rename = RfbBytes().updateHeader(1).rectangle(0, 0, 0, 0, kEncodingDesktopName);
    rename.u32(static_cast<ULONG>(renamed.size())).append(renamed.data(), renamed.size());
    Gate shown, release;
    ScriptedServer server(sessionWithoutSecurity(kWidth, kHeight, "first name")
                              .expect(20)  // SetPixelFormat at least
                              .waitFor(shown)
                              .send(rename)
                              .waitFor(release));

    ProgramOnX on;
    ASSERT_TRUE(on.startDisplay("640x480")) << on.error();
    FarsightProcess &viewer = on.viewer;
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=x", "WINDOW"}));
    const std::string window = on.awaitWindow("first name").id;
    ASSERT_TRUE(viewer.running()) << viewer.log();
    ASSERT_FALSE(window.empty());

    shown.open();
    std::string title;
    // The escape byte never reaches the title bar: it shows as a question mark.
    EXPECT_TRUE(eventually([&] {
        title = on.onHost({"xdotool", "getwindowname", window}).out;
        return title.find("renamed ? desktop") != std::string::npos || !viewer.running();
    })) << title << viewer.log();
    EXPECT_EQ(title.find("first name"), std::string::npos) << title;
    // Ctrl-C ends the session before the server does, which would leave a
    // requester waiting for the user.
    EXPECT_EQ(on.stop(), 0) << viewer.log();
    release.open();
}

}  // namespace
