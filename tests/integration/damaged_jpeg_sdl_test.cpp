// A server's damaged JPEG rectangle costs only that rectangle: the real
// program, on a real X server (Xvfb, SDL host), draws the Raw rectangle that
// follows it in the same update and the rectangles of the next update, and
// the session goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rfb/encodings.h"
#include "support/encode_tight.h"
#include "support/program_on_x.h"
#include "support/rfb_bytes.h"
#include "support/root_picture.h"
#include "support/script_pieces.h"
#include "support/scripted_server.h"

namespace {

constexpr ULONG kWidth = 320, kHeight = 200;
constexpr ULONG kScreenWidth = 800, kScreenHeight = 600;
const PixelFormat kXrgb{32, 24, 0, 1, 255, 255, 255, 16, 8, 0};
constexpr ULONG kFirstColour = 0x12EE34, kLaterColour = 0x3412EE;
constexpr ULONG kBlockWidth = 40, kBlockHeight = 20;

RfbBytes &rawBlock(RfbBytes &bytes, ULONG x, ULONG y, ULONG colour) {
    bytes.rectangle(x, y, kBlockWidth, kBlockHeight, kEncodingRaw);
    for (ULONG i = 0; i < kBlockWidth * kBlockHeight; ++i) bytes.pixel(kXrgb, colour);
    return bytes;
}

TEST(DamagedJpegOnX, TheRectanglesAfterADamagedJpegAreDrawnAndTheSessionGoesOn) {
    if (const std::string missing = missingProgram({"Xvfb", "xwd", "convert"}); !missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    // A JPEG start of image, then bytes no decoder makes sense of.
    std::vector<UBYTE> damaged(300, 0xA7);
    damaged[0] = 0xFF, damaged[1] = 0xD8;
    RfbBytes first = RfbBytes().updateHeader(2);
    first.rectangle(0, 0, 64, 48, kEncodingTight).append(tightJpegData(damaged));
    rawBlock(first, 100, 50, kFirstColour);
    RfbBytes later = RfbBytes().updateHeader(1);
    rawBlock(later, 200, 120, kLaterColour);
    Gate release;
    ScriptedServer server(sessionWithoutSecurity(kWidth, kHeight, "damaged")
                              .expect(20)  // the encoding list at least
                              .send(first)
                              .send(later)
                              .waitFor(release));

    ProgramOnX on;
    ASSERT_TRUE(on.startDisplay("800x600")) << on.error();
    FarsightProcess &viewer = on.viewer;
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=x", "WINDOW"}));
    // Both blocks show on the user's screen, whole, while the program runs.
    auto shown = [&](ULONG colour) {
        const std::vector<ULONG> screen = serverScreen(on.display(), kScreenWidth, kScreenHeight);
        return static_cast<ULONG>(std::count(screen.begin(), screen.end(), colour)) >= kBlockWidth * kBlockHeight;
    };
    EXPECT_TRUE(eventually([&] { return (shown(kFirstColour) && shown(kLaterColour)) || !viewer.running(); }))
        << viewer.log();
    EXPECT_TRUE(shown(kFirstColour));
    EXPECT_TRUE(shown(kLaterColour));
    EXPECT_TRUE(viewer.running()) << viewer.log();
    release.open();
}

}  // namespace
