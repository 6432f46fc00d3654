// Client messages as the server receives them, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "decode/update_request.h"
#include "rfb/pixel_format.h"
#include "rfb/client_messages.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"

namespace {

// What the client sends while action runs, as the peer recorded it.
std::vector<UBYTE> sentBy(const std::function<void(ClientContext *)> &action) {
    ScriptedConnection peer(Script().close());
    EXPECT_TRUE(peer.connected());
    if (!peer.connected()) return {};
    action(peer.context());
    return peer.finish();
}

std::vector<UBYTE> setEncodingsBytes(const std::vector<LONG> &numbers) {
    RfbBytes bytes;
    bytes.u8(2).u8(0).u16(static_cast<ULONG>(numbers.size()));
    for (LONG number : numbers) bytes.s32(number);
    return bytes.bytes;
}

struct EncodingCase {
    const char *name;
    std::function<void(ProtocolOptions &)> change;
    std::vector<LONG> expected;
};

constexpr LONG kExtendedClipboard = static_cast<LONG>(0xC0A1E5CEUL);

TEST(SetEncodings, ListFollowsTheOptions) {
    const std::vector<EncodingCase> cases = {
        {"defaults", [](ProtocolOptions &) {},
         {7, 16, 6, 8, 5, 4, 2, 0, 1, -240, -239, -232, -224, -223, -308, kExtendedClipboard, -307, -258, -312, -313}},
        {"Hextile preferred, not repeated", [](ProtocolOptions &o) { o.encoderId = 4; },
         {5, 7, 16, 6, 8, 4, 2, 0, 1, -240, -239, -232, -224, -223, -308, kExtendedClipboard, -307, -258, -312, -313}},
        {"index off the table means Tight", [](ProtocolOptions &o) { o.encoderId = 9; },
         {7, 16, 6, 8, 5, 4, 2, 0, 1, -240, -239, -232, -224, -223, -308, kExtendedClipboard, -307, -258, -312, -313}},
        {"negative index means Tight", [](ProtocolOptions &o) { o.encoderId = 0xFFFFFFFFUL; },
         {7, 16, 6, 8, 5, 4, 2, 0, 1, -240, -239, -232, -224, -223, -308, kExtendedClipboard, -307, -258, -312, -313}},
        {"no cursor, CopyRect or mouse, ZLIB 6",
         [](ProtocolOptions &o) {
             o.noLocalCursor = 1;
             o.noCopyRect = 1;
             o.reportMouse = 0;
             o.zlibGiven = 1;
             o.zlibLevel = 6;
         },
         {7, 16, 6, 8, 5, 4, 2, 0, -224, -223, -308, kExtendedClipboard, -307, -258, -312, -313, -250}},
        {"JPEG 9",
         [](ProtocolOptions &o) {
             o.jpegGiven = 1;
             o.jpegQuality = 9;
         },
         {7, 16, 6, 8, 5, 4, 2, 0, 1, -240, -239, -232, -224, -223, -308, kExtendedClipboard, -307, -258, -312, -313, -23}},
        {"ZLIB 0 and JPEG 0, level before quality",
         [](ProtocolOptions &o) {
             o.zlibGiven = 1;
             o.zlibLevel = 0;
             o.jpegGiven = 1;
             o.jpegQuality = 0;
         },
         {7, 16, 6, 8, 5, 4, 2, 0, 1, -240, -239, -232, -224, -223, -308, kExtendedClipboard, -307, -258, -312, -313, -256, -32}},
    };
    for (const EncodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UBYTE> sent = sentBy([&](ClientContext *context) {
            ProtocolOptions options = context->protocol;  // the defaults
            c.change(options);
            EXPECT_GT(sendSetEncodings(context, options), 0);
        });
        EXPECT_EQ(sent, setEncodingsBytes(c.expected));
    }
}

TEST(ClientMessages, FixedLayouts) {
    const std::vector<UBYTE> sent = sentBy([](ClientContext *context) {
        UBYTE format[16];
        serialisePixelFormat(kFormat65536Colours, format);
        EXPECT_GT(sendSetPixelFormat(context, format), 0);
        // Sizes beyond 16 bits go out as their low 16 bits.
        context->display.framebuffer.width = 0x10280;
        context->display.framebuffer.height = 600;
        EXPECT_GT(sendUpdateRequest(context, true), 0);
        EXPECT_GT(sendUpdateRequest(context, false), 0);
        EXPECT_GT(sendKeyEvent(context, 0xFF0D, true), 0);
        EXPECT_GT(sendKeyEvent(context, 0x1234567, false), 0);
        EXPECT_GT(sendPointerEvent(context, 1025, 70000, 0x81), 0);
        EXPECT_GT(sendSetScale(context, 0x102), 0);
        const UBYTE text[] = {'a', 0xE9, '\n'};
        EXPECT_GT(sendCutText(context, text, sizeof text), 0);
        EXPECT_GT(sendCutText(context, text, 0), 0);
    });
    RfbBytes expected;
    expected.u8(0).u8(0).u16(0)                        // SetPixelFormat, padding
        .u8(16).u8(16).u8(1).u8(1)                     // 16 bits, depth 16, big-endian, true colour
        .u16(31).u16(63).u16(31).u8(11).u8(5).u8(0)    // maxima and shifts
        .u8(0).u16(0);                                 // padding
    expected.u8(3).u8(1).u16(0).u16(0).u16(0x0280).u16(600);  // incremental, whole framebuffer
    expected.u8(3).u8(0).u16(0).u16(0).u16(0x0280).u16(600);
    expected.u8(4).u8(1).u16(0).u32(0xFF0D);                  // KeyEvent, down
    expected.u8(4).u8(0).u16(0).u32(0x1234567);
    expected.u8(5).u8(0x81).u16(1025).u16(70000 & 0xFFFF);    // PointerEvent
    expected.u8(8).u8(0x02).u16(0);                           // SetScale, low 8 bits
    expected.u8(6).u8(0).u16(0).u32(3).u8('a').u8(0xE9).u8('\n');  // ClientCutText, bytes as they are
    expected.u8(6).u8(0).u16(0).u32(0);
    EXPECT_EQ(sent, expected.bytes);
}

// The update-request rule, one pass of the session loop at a time.
struct RequestCase {
    const char *name;
    ULONG outstanding;
    UWORD incrementalAllowed;
    ULONG displayKind;
    int sends;  // -1 nothing, 0 a full request, 1 an incremental one
    ULONG outstandingAfter;
    UWORD incrementalAllowedAfter;
};

TEST(RequestUpdate, AsksOnlyWhenTheRuleSays) {
    const RequestCase cases[] = {
        {"session start: full", kNoUpdateOutstanding, 0, kDisplayWindow, 0, kFullOutstanding, 1},
        {"full answered: incremental", kNoUpdateOutstanding, 1, kDisplayWindow, 1, kIncrementalOutstanding, 1},
        {"incremental unanswered: nothing", kIncrementalOutstanding, 1, kDisplayWindow, -1, kIncrementalOutstanding, 1},
        {"full unanswered: nothing", kFullOutstanding, 1, kDisplayWindow, -1, kFullOutstanding, 1},
        {"refresh past an incremental: full", kIncrementalOutstanding, 0, kDisplayWindow, 0, kFullOutstanding, 1},
        {"refresh past a full: never twice", kFullOutstanding, 0, kDisplayWindow, -1, kFullOutstanding, 0},
        {"no display: no incremental", kNoUpdateOutstanding, 1, kDisplayNone, -1, kNoUpdateOutstanding, 1},
        {"no display: full when wanted", kNoUpdateOutstanding, 0, kDisplayNone, 0, kFullOutstanding, 1},
    };
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        ULONG outstanding = 0;
        UWORD allowed = 0;
        const std::vector<UBYTE> sent = sentBy([&](ClientContext *context) {
            context->display.framebuffer.width = 320;
            context->display.framebuffer.height = 200;
            context->updateOutstanding = c.outstanding;
            context->incrementalAllowed = c.incrementalAllowed;
            context->noDisplay = c.displayKind == kDisplayNone ? 1 : 0;
            EXPECT_GT(requestUpdate(context), 0);
            outstanding = context->updateOutstanding;
            allowed = context->incrementalAllowed;
        });
        if (c.sends < 0)
            EXPECT_TRUE(sent.empty());
        else
            EXPECT_EQ(sent, RfbBytes().u8(3).u8(c.sends).u16(0).u16(0).u16(320).u16(200).bytes);
        EXPECT_EQ(outstanding, c.outstandingAfter);
        EXPECT_EQ(allowed, c.incrementalAllowedAfter);
    }
}

TEST(RequestUpdate, RefreshSequence) {
    // An incremental request is unanswered when the user asks for a refresh:
    // one full request goes out at once, and no more until the next event.
    const std::vector<UBYTE> sent = sentBy([](ClientContext *context) {
        context->display.framebuffer.width = 8;
        context->display.framebuffer.height = 4;
        context->viewer.displayKind = kDisplayWindow;
        EXPECT_GT(requestUpdate(context), 0);  // full, at session start
        context->updateOutstanding = kNoUpdateOutstanding;  // the update arrived
        EXPECT_GT(requestUpdate(context), 0);  // incremental
        context->incrementalAllowed = 0;       // Refresh
        EXPECT_GT(requestUpdate(context), 0);  // full
        EXPECT_GT(requestUpdate(context), 0);  // nothing
        EXPECT_GT(requestUpdate(context), 0);  // nothing
    });
    RfbBytes expected;
    expected.u8(3).u8(0).u16(0).u16(0).u16(8).u16(4);
    expected.u8(3).u8(1).u16(0).u16(0).u16(8).u16(4);
    expected.u8(3).u8(0).u16(0).u16(0).u16(8).u16(4);
    EXPECT_EQ(sent, expected.bytes);
}

}  // namespace
