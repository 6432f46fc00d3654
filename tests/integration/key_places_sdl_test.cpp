// A server that answers it takes key events with the key's place: the real
// program, on a real X server (Xvfb, SDL host), sends the keys typed on the
// host as such events, with the XT scan code of each key's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rfb/encodings.h"
#include "support/program_on_x.h"
#include "support/rfb_bytes.h"
#include "support/script_pieces.h"
#include "support/scripted_server.h"

namespace {

constexpr ULONG kWidth = 160, kHeight = 100;

std::vector<UBYTE> placedKey(ULONG keysym, bool down, ULONG scanCode) {
    return RfbBytes().u8(255).u8(0).u16(down ? 1 : 0).u32(keysym).u32(scanCode).bytes;
}

bool contains(const std::vector<UBYTE> &haystack, const std::vector<UBYTE> &needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(KeyPlacesOnX, KeysTypedOnTheHostGoWithTheirScanCodes) {
    if (const std::string missing = missingProgram({"Xvfb", "xdotool"}); !missing.empty())
        GTEST_SKIP() << missing << " is not installed";

    Gate release;
    ScriptedServer server(sessionWithoutSecurity(kWidth, kHeight, "placed keys")
                              .expect(20)  // SetPixelFormat at least
                              .send(RfbBytes().updateHeader(1).rectangle(0, 0, 0, 0, kEncodingQemuExtendedKeyEvent))
                              .waitFor(release));
    ProgramOnX on;
    ASSERT_TRUE(on.startDisplay("640x480")) << on.error();
    FarsightProcess &viewer = on.viewer;
    ASSERT_TRUE(on.start({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=x", "WINDOW"}));
    const XWindowBox window = on.awaitWindow("^Farsight");
    ASSERT_TRUE(viewer.running()) << viewer.log();
    ASSERT_TRUE(window.found);
    const int x = window.x, y = window.y;
    // The pointer over the picture gives the window the keyboard.
    ASSERT_EQ(on.xdotool({"mousemove", std::to_string(x + 80), std::to_string(y + 60)}), 0);

    // Until the window has the keyboard, keys go elsewhere: a is typed until
    // it arrives.
    EXPECT_TRUE(eventually([&] {
        on.xdotool({"key", "a"});
        return contains(server.receivedSoFar(), placedKey('a', false, 0x1E)) || !viewer.running();
    })) << viewer.log();
    ASSERT_EQ(on.xdotool({"key", "Return", "Up", "shift+F1", "KP_Enter"}), 0);
    const std::vector<std::vector<UBYTE>> wanted = {
        placedKey('a', true, 0x1E),          placedKey(0xFF0D, true, 0x1C), placedKey(0xFF0D, false, 0x1C),
        placedKey(0xFF52, true, 0xC8),       placedKey(0xFF52, false, 0xC8), placedKey(0xFFE1, true, 0x2A),
        placedKey(0xFFBE, true, 0x3B),       placedKey(0xFFBE, false, 0x3B), placedKey(0xFFE1, false, 0x2A),
        placedKey(0xFF8D, true, 0x9C),       placedKey(0xFF8D, false, 0x9C),
    };
    EXPECT_TRUE(eventually([&] {
        const std::vector<UBYTE> sent = server.receivedSoFar();
        return std::all_of(wanted.begin(), wanted.end(), [&](const std::vector<UBYTE> &key) { return contains(sent, key); });
    })) << viewer.log();
    // None of them went as a plain key event as well.
    EXPECT_FALSE(contains(server.receivedSoFar(), RfbBytes().u8(4).u8(1).u16(0).u32('a').bytes));

    EXPECT_EQ(on.stop(), 0) << viewer.log();
    release.open();
}

}  // namespace
