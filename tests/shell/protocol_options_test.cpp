// What applyProtocolOptions tells the server, as the server receives it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "decode/update_request.h"
#include "rfb/pixel_format.h"
#include "rfb/client_messages.h"
#include "shell/display_hooks.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "shell/protocol_options.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"

namespace {

// bytes holds the whole message, type byte included, so bytes[n] counts from the start of the
// message.
struct ClientMessage {
    UBYTE type;
    std::vector<UBYTE> bytes;
};

// Splits what the client sent into messages (only the kinds sent here).
std::vector<ClientMessage> messagesIn(const std::vector<UBYTE> &sent) {
    std::vector<ClientMessage> messages;
    size_t at = 0;
    while (at < sent.size()) {
        size_t length = 0;
        switch (sent[at]) {
            case 0: length = 20; break;
            // The number of encodings stands in bytes 2 and 3, high byte first, with 4 bytes for
            // each: 15 encodings make 4 + 60 = 64. If the header itself is cut off, 4 is enough to
            // trip the length check below.
            case 2: length = at + 4 <= sent.size() ? 4 + 4 * ((sent[at + 2] << 8) | sent[at + 3]) : 4; break;
            case 3: length = 10; break;
            case 8: length = 4; break;
            default: ADD_FAILURE() << "unexpected message type " << int(sent[at]); return messages;
        }
        if (at + length > sent.size()) {
            ADD_FAILURE() << "a message was cut short";
            return messages;
        }
        messages.push_back({sent[at], std::vector<UBYTE>(sent.begin() + at, sent.begin() + at + length)});
        at += length;
    }
    return messages;
}

std::vector<UBYTE> typesOf(const std::vector<ClientMessage> &messages) {
    std::vector<UBYTE> types;
    for (const ClientMessage &m : messages) types.push_back(m.type);
    return types;
}

// Compares field by field; an option added to ProtocolOptions has to be added here, or a
// difference in it goes unnoticed.
bool sameOptions(const ProtocolOptions &a, const ProtocolOptions &b) {
    return a.encoderId == b.encoderId && a.depth == b.depth && a.serverScale == b.serverScale &&
           a.zlibGiven == b.zlibGiven && a.zlibLevel == b.zlibLevel && a.jpegGiven == b.jpegGiven &&
           a.jpegQuality == b.jpegQuality && a.noLocalCursor == b.noLocalCursor && a.noCopyRect == b.noCopyRect &&
           a.reportMouse == b.reportMouse && a.shared == b.shared;
}

// Global because the hook below captures nothing and can only read shared state; SetUp puts it
// back to true.
bool renderModeWorks = true;
// Replaces the real display's hooks: the first one just reports whether the render mode could be
// set up, and no window is opened.
const DisplayHooks kHooks = {
    [](ClientContext *, bool, bool, bool) { return renderModeWorks; },
    nullptr,
    nullptr,
};

// A session on a 4 x 3 server with a little-endian 32-bit format, its sent
// settings at the baseline.
class ProtocolOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderModeWorks = true;
        peer_ = std::make_unique<ScriptedConnection>(Script().close());
        ASSERT_TRUE(peer_->connected());
        ClientContext *c = context();
        setDisplayHooks(c, &kHooks);
        const PixelFormat server = {32, 24, 0, 1, 255, 255, 255, 16, 8, 0};
        serialisePixelFormat(server, c->serverFormat);
        c->serverWidth = 4;
        c->serverHeight = 3;
        c->viewer.displayKind = kDisplayWindow;
        c->sentSettings = sentSettingsBaseline();
    }
    void TearDown() override {
        freeFramebuffer(&context()->display.framebuffer);
    }
    ClientContext *context() { return peer_->context(); }
    std::vector<ClientMessage> sent() { return messagesIn(peer_->finish()); }

    std::unique_ptr<ScriptedConnection> peer_;
};

TEST_F(ProtocolOptionsTest, FirstApplicationSendsTheEncodingsOnly) {
    const ProtocolOptions wanted = context()->protocol;  // the defaults
    EXPECT_GT(applyProtocolOptions(context(), wanted), 0);
    const Framebuffer &framebuffer = context()->display.framebuffer;
    EXPECT_EQ(framebuffer.width, 4u);
    EXPECT_EQ(framebuffer.height, 3u);
    EXPECT_EQ(framebuffer.bytesPerPixel, 4u);
    EXPECT_EQ(context()->incrementalAllowed, 0);
    EXPECT_TRUE(sameOptions(context()->sentSettings, wanted));

    const std::vector<ClientMessage> messages = sent();
    ASSERT_EQ(typesOf(messages), std::vector<UBYTE>({2}));
    EXPECT_EQ(messages[0].bytes[3], 20);
}

TEST_F(ProtocolOptionsTest, OptionsLikeTheBaselineSendNothing) {
    ProtocolOptions wanted = context()->protocol;
    // These three values move the defaults onto the baseline, so no difference is left to send.
    wanted.encoderId = 7;
    wanted.noLocalCursor = 1;
    wanted.noCopyRect = 1;
    EXPECT_GT(applyProtocolOptions(context(), wanted), 0);
    EXPECT_EQ(context()->display.framebuffer.width, 4u);  // allocated all the same
    EXPECT_EQ(context()->incrementalAllowed, 0);
    EXPECT_TRUE(sent().empty());
}

// The options in before are applied first; change is then measured against them. JPEG dropped, for
// one, starts with JPEG given.
struct ChangeCase {
    const char *name;
    std::function<void(ProtocolOptions &)> before;  // in force and already sent
    std::function<void(ProtocolOptions &)> change;
    std::vector<UBYTE> types;
    UWORD incrementalAllowed;  // 0: the change asks for a full update
};

TEST_F(ProtocolOptionsTest, OnlyWhatChangedIsSent) {
    const auto none = [](ProtocolOptions &) {};
    // types lists only what the change itself sends. A new depth needs the format and the
    // encodings, a new scale just its own message, and shared none, though it is still recorded as
    // sent.
    const std::vector<ChangeCase> cases = {
        {"nothing", none, none, {}, 1},
        {"shared only", none, [](ProtocolOptions &o) { o.shared = 0; }, {}, 1},
        {"NOCOPYRECT", none, [](ProtocolOptions &o) { o.noCopyRect = 1; }, {2}, 1},
        {"NOREPORTMOUSE", none, [](ProtocolOptions &o) { o.reportMouse = 0; }, {2}, 1},
        {"ENCODERID", none, [](ProtocolOptions &o) { o.encoderId = 1; }, {2}, 1},
        {"ZLIB given", none, [](ProtocolOptions &o) { o.zlibGiven = 1; }, {2}, 1},
        {"NOLOCALCURSOR", none, [](ProtocolOptions &o) { o.noLocalCursor = 1; }, {2}, 0},
        {"JPEG given", none, [](ProtocolOptions &o) { o.jpegGiven = 1; }, {2}, 0},
        {"JPEG quality", [](ProtocolOptions &o) { o.jpegGiven = 1; }, [](ProtocolOptions &o) { o.jpegQuality = 2; },
         {2}, 0},
        {"JPEG dropped", [](ProtocolOptions &o) { o.jpegGiven = 1; }, [](ProtocolOptions &o) { o.jpegGiven = 0; },
         {2}, 0},
        {"SERVERSCALE", none, [](ProtocolOptions &o) { o.serverScale = 2; }, {8}, 1},
        {"DEPTH", none, [](ProtocolOptions &o) { o.depth = 16; }, {0, 2}, 0},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh connection and baseline for each case, so messages of one do not count for the
        // next.
        SetUp();
        ProtocolOptions wanted = context()->protocol;
        c.before(wanted);
        ASSERT_GT(applyProtocolOptions(context(), wanted), 0);
        // After the first full request incrementalAllowed is 1, so a 0 further down comes from the
        // change under test.
        ASSERT_GT(requestUpdate(context()), 0);  // the full update, answered:
        context()->updateOutstanding = kNoUpdateOutstanding;

        c.change(wanted);
        EXPECT_GT(applyProtocolOptions(context(), wanted), 0);
        EXPECT_EQ(context()->incrementalAllowed, c.incrementalAllowed);
        EXPECT_TRUE(sameOptions(context()->sentSettings, wanted));

        std::vector<ClientMessage> messages = sent();
        // The first application and its update request come first.
        ASSERT_GE(messages.size(), 2u);
        // Drops the encodings and the update request, types 2 and 3.
        messages.erase(messages.begin(), messages.begin() + 2);
        EXPECT_EQ(typesOf(messages), c.types);
        // The fixture's own TearDown follows once more after the last case, so freeFramebuffer has
        // to accept a framebuffer already freed.
        TearDown();
    }
}

TEST_F(ProtocolOptionsTest, NewDepthSendsItsFormatAndStoresPixelsForIt) {
    ProtocolOptions wanted = context()->protocol;
    wanted.depth = 16;
    wanted.serverScale = 3;
    EXPECT_GT(applyProtocolOptions(context(), wanted), 0);
    const std::vector<ClientMessage> messages = sent();
    ASSERT_EQ(typesOf(messages), std::vector<UBYTE>({8, 0, 2}));
    EXPECT_EQ(messages[0].bytes, std::vector<UBYTE>({8, 3, 0, 0}));
    RfbBytes format;
    // Four bytes of header and 16 of format: 16 bits per pixel, high byte first, with maxima 31,
    // 63, 31 at shifts 11, 5 and 0.
    format.u8(0).u8(0).u16(0).u8(16).u8(16).u8(1).u8(1).u16(31).u16(63).u16(31).u8(11).u8(5).u8(0).u8(0).u16(0);
    EXPECT_EQ(messages[1].bytes, format.bytes);
    EXPECT_EQ(context()->display.framebuffer.bytesPerPixel, 2u);
    ASSERT_NE(context()->display.framebuffer.format, nullptr);
    EXPECT_EQ(context()->display.framebuffer.format->greenMax, 63);
}

TEST_F(ProtocolOptionsTest, RenderModeFailureIsOutOfMemory) {
    renderModeWorks = false;
    ProtocolOptions wanted = context()->protocol;
    wanted.depth = 8;
    EXPECT_EQ(applyProtocolOptions(context(), wanted), kStatusNoMemory);
    // Recorded as sent all the same: the session ends with the status anyway.
    EXPECT_TRUE(sameOptions(context()->sentSettings, wanted));
    // The format had gone out before the render mode failed; the encodings, which come after it,
    // were not sent.
    EXPECT_EQ(typesOf(sent()), std::vector<UBYTE>({0}));
}

TEST_F(ProtocolOptionsTest, FullUpdateIsAskedForPastAnIncrementalRequest) {
    ProtocolOptions wanted = context()->protocol;
    ASSERT_GT(applyProtocolOptions(context(), wanted), 0);
    ASSERT_GT(requestUpdate(context()), 0);  // full
    context()->updateOutstanding = kNoUpdateOutstanding;
    ASSERT_GT(requestUpdate(context()), 0);  // incremental, unanswered
    wanted.noLocalCursor = 1;
    ASSERT_GT(applyProtocolOptions(context(), wanted), 0);
    ASSERT_GT(requestUpdate(context()), 0);  // full at once
    ASSERT_GT(requestUpdate(context()), 0);  // and only once

    const std::vector<ClientMessage> messages = sent();
    ASSERT_EQ(typesOf(messages), std::vector<UBYTE>({2, 3, 3, 2, 3}));
    EXPECT_EQ(messages[1].bytes[1], 0);
    EXPECT_EQ(messages[2].bytes[1], 1);
    EXPECT_EQ(messages[3].bytes[3], 18);  // without the cursor pair
    EXPECT_EQ(messages[4].bytes[1], 0);
}

}  // namespace
