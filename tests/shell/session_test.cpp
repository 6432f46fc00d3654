// The session loop's protocol side against a scripted server.
#include <gtest/gtest.h>

#include <vector>

#include "decode/zlib_streams.h"
#include "display/display_setup.h"
#include "display/gadget_layer.h"
#include "display/toolbar_classes.h"
#include "platform/exec.h"
#include "platform/host/host.h"
#include "rfb/pixel_format.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/session.h"
#include "shell/server_dispatch.h"
#include "shell/session_display.h"
#include "support/scripted_server.h"
#include "support/sent_messages.h"

namespace {

constexpr ULONG kSetEncodingsDefault = 4 + 20 * 4;  // header and twenty encodings
constexpr ULONG kUpdateRequest = 10;

void serverIsTrueColour(ClientContext *context, ULONG width, ULONG height) {
    context->serverWidth = width;
    context->serverHeight = height;
    serialisePixelFormat(kFormat16MColours, context->serverFormat);
}

struct ChangeDuringUpdate {
    Gate *changed;
    ULONG portSignal;
    int calls;
    ULONG updateOutstandingSeen;
    UWORD sentNoCopyRectAfterOnePass;
};
ChangeDuringUpdate *pendingChange;

// Stands in for the options window: NOCOPYRECT is switched on while the
// first update is still on its way; a second wake-up right after lets the
// loop make one full pass before the update arrives.
LONG changeOptions(void *owner, ULONG) {
    ClientContext *context = clientOfHook(owner);
    ChangeDuringUpdate &change = *pendingChange;
    if (++change.calls == 1) {
        change.updateOutstandingSeen = context->updateOutstanding;
        context->protocol.noCopyRect = 1;
        context->settingsChanged = 1;
        Signal(FindTask(nullptr), change.portSignal);
    } else if (change.calls == 2) {
        change.sentNoCopyRectAfterOnePass = context->sentSettings.noCopyRect;
        change.changed->open();
    }
    return kStatusOk;
}

const std::vector<UBYTE> kEmptyUpdate = {0, 0, 0, 0};

// Stands in for the options window: Colors set to "Like server".
LONG coloursLikeServer(void *owner, ULONG) {
    ClientContext *context = clientOfHook(owner);
    context->protocol.depth = 0;
    context->settingsChanged = 1;
    return kStatusOk;
}

// A Raw rectangle of pixels that all have bytes of 0xEE: read in the wrong
// pixel format, what is left over is no server message.
RfbBytes rawUpdate(ULONG x, ULONG y, ULONG width, ULONG bytesPerPixel) {
    return RfbBytes().updateHeader(1).rectangle(x, y, width, 1, 0).append(std::vector<UBYTE>(width * bytesPerPixel, 0xEE));
}

}  // namespace

// The viewer's window opens on the headless host.
struct HeadlessViewer {
    HeadlessViewer() {
        setHostForTesting(&headlessHost());
        classesMade = makeClasses(toolbarClassTable);
    }
    ~HeadlessViewer() {
        freeClasses(toolbarClassTable);
        host().pumpEvents();
        setHostForTesting(nullptr);
    }
    bool classesMade;
};

namespace {

// A session in a window of the headless host against a true-colour server of
// 64 x 48 pixels, until the peer closes: everything the client sent.
std::vector<UBYTE> runWindowSession(ScriptedConnection &peer, MsgPort *port) {
    ClientContext *context = peer.context();
    context->sharedPort = port;
    context->viewer.displayKind = kDisplayWindow;
    initDisplay(&context->display, nullptr, nullptr, context, port, -1, -1, -1, -1);
    context->display.afterRedrawHook = redrawCursorOver;
    serverIsTrueColour(context, 64, 48);
    EXPECT_TRUE(setUpDecoders(context));
    EXPECT_EQ(runSession(context), kStatusDisconnected);
    tearDownDecoders(context);
    std::vector<UBYTE> sent = peer.finish();
    EXPECT_EQ(peer.server().failure(), "");
    return sent;
}

}  // namespace

TEST(Session, AChangeWaitsForTheOutstandingUpdate) {
    HeadlessViewer viewer;
    ASSERT_TRUE(viewer.classesMade);
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    Task *self = FindTask(nullptr);
    const ULONG portSignal = 1UL << port->mp_SigBit;
    Gate changed;
    ChangeDuringUpdate change = {&changed, portSignal, 0, 99, 99};
    pendingChange = &change;

    ScriptedConnection peer(Script()
                                .expect(kSetEncodingsDefault + kUpdateRequest)
                                .run([=] { Signal(self, portSignal); })
                                .waitFor(changed)
                                .send(kEmptyUpdate)
                                .expect(kSetEncodingsDefault - 4 + kUpdateRequest)
                                .close());
    ASSERT_TRUE(peer.connected());
    ClientContext *context = peer.context();
    context->connectionHooks = {changeOptions, nullptr, context};
    const std::vector<UBYTE> sent = runWindowSession(peer, port);
    DeleteMsgPort(port);

    EXPECT_EQ(change.updateOutstandingSeen, static_cast<ULONG>(kFullOutstanding));
    EXPECT_EQ(change.sentNoCopyRectAfterOnePass, 0) << "applied while the update was outstanding";
    // The new encoding list (without CopyRect) comes only after the update.
    const std::vector<SentMessage> messages = messagesIn(sent);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].type, 2);
    EXPECT_EQ(messages[1].type, 3);
    EXPECT_FALSE(messages[1].incremental);
    EXPECT_EQ(messages[2].type, 2);
    EXPECT_EQ(messages[3].type, 3);
    EXPECT_TRUE(messages[3].incremental);
    EXPECT_EQ(sent.size(), 2 * kSetEncodingsDefault - 4 + 2 * kUpdateRequest);
    EXPECT_EQ(context->display.framebuffer.pixels, nullptr);
}

// On a still desktop the incremental request outstanding is not answered
// until something changes, so a new pixel format would wait for it. The
// session asks for the origin pixel in full instead; the server answers at
// once, and only the update that draws that pixel is sure to be the last in
// the old format. Here the server first sends one more (its answer to the
// incremental request), then the origin: the new format goes only after it,
// with a full request, and the next update comes in the new format.
TEST(Session, ANewPixelFormatOnAStillDesktopIsAskedForAtOnce) {
    HeadlessViewer viewer;
    ASSERT_TRUE(viewer.classesMade);
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    Task *self = FindTask(nullptr);
    const ULONG portSignal = 1UL << port->mp_SigBit;
    constexpr ULONG kSetPixelFormat = 20;

    ScriptedConnection peer(Script()
                                .expect(kSetPixelFormat + kSetEncodingsDefault + kUpdateRequest)
                                .send(kEmptyUpdate)
                                .expect(kUpdateRequest)  // incremental, left unanswered: nothing changes
                                .run([=] { Signal(self, portSignal); })
                                .expect(kUpdateRequest)  // the origin pixel
                                .send(rawUpdate(10, 10, 2, 1))
                                .awaitClientRead()
                                .send(rawUpdate(0, 0, 4, 1))
                                .expect(kSetPixelFormat + kSetEncodingsDefault + kUpdateRequest)
                                .send(rawUpdate(0, 0, 2, 4))
                                .expect(kUpdateRequest)
                                .close());
    ASSERT_TRUE(peer.connected());
    ClientContext *context = peer.context();
    context->connectionHooks = {coloursLikeServer, nullptr, context};
    context->protocol.depth = 3;  // 8 colours, a byte a pixel
    const std::vector<UBYTE> sent = runWindowSession(peer, port);
    DeleteMsgPort(port);

    const std::vector<SentMessage> messages = messagesIn(sent);
    struct Expected {
        UBYTE type;
        bool incremental;
        ULONG width, height;
    };
    const Expected expected[] = {
        {0, false, 0, 0}, {2, false, 0, 0}, {3, false, 64, 48}, {3, true, 64, 48},  // the session's start
        {3, false, 1, 1},                                                            // Colors changed
        {0, false, 0, 0}, {2, false, 0, 0}, {3, false, 64, 48},                      // after the origin came
        {3, true, 64, 48},
    };
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].type, expected[i].type) << i;
        EXPECT_EQ(messages[i].incremental, expected[i].incremental) << i;
        EXPECT_EQ(messages[i].width, expected[i].width) << i;
        EXPECT_EQ(messages[i].height, expected[i].height) << i;
    }
}

TEST(Session, SignalsAreServedBeforeAReadableSocket) {
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    Gate readable;
    ScriptedConnection peer(Script().send(kEmptyUpdate).waitFor(readable).close());
    ASSERT_TRUE(peer.connected());
    ClientContext *context = peer.context();
    context->sharedPort = port;

    // First only the socket: it is reported readable.
    ULONG signals = 0;
    EXPECT_EQ(waitForEvents(context, &signals), kSocketReadable);
    EXPECT_EQ(signals, 0u);

    // With a window message pending as well, the window goes first.
    Signal(FindTask(nullptr), 1UL << port->mp_SigBit);
    EXPECT_EQ(waitForEvents(context, &signals), kSignalsArrived);
    EXPECT_EQ(signals, 1UL << port->mp_SigBit);
    EXPECT_EQ(waitForEvents(context, &signals), kSocketReadable);

    readable.open();
    peer.finish();
    DeleteMsgPort(port);
}

namespace {

constexpr ULONG kFenceRequest = 0x80000000UL;
constexpr ULONG kEnableContinuous = 10;

RfbBytes fence(ULONG flags, const std::vector<UBYTE> &payload) {
    return RfbBytes().u8(248).u8(0).u8(0).u8(0).u32(flags).u8(static_cast<ULONG>(payload.size())).append(payload);
}

// A server of fences and continuous updates says so when it has read the
// encodings: a fence request, and the end of continuous updates.
RfbBytes serverOfFencesAndStreams() { return fence(kFenceRequest, {0}).u8(150); }

}  // namespace

// Each request is answered at once and in order, its payload echoed and its
// flags cut to those the client honours; a reply that answers nothing of ours
// is not answered.
TEST(Session, FenceRequestsAreAnsweredInOrderWithTheFlagsHonoured) {
    HeadlessViewer viewer;
    ASSERT_TRUE(viewer.classesMade);
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    struct FenceCase {
        const char *name;
        ULONG flags;
        std::vector<UBYTE> payload;
        ULONG replyFlags;
    };
    const FenceCase cases[] = {
        {"no flags, no payload", kFenceRequest, {}, 0},
        {"block before", kFenceRequest | 1, {'a'}, 1},
        {"block after and sync next", kFenceRequest | 2 | 4, {1, 2, 3}, 2},
        {"every flag there is and more", 0xFFFFFFFFUL, std::vector<UBYTE>(64, 0xA5), 1 | 2},
    };
    RfbBytes requests;
    for (const FenceCase &c : cases) requests.append(fence(c.flags, c.payload).bytes);
    // Not a request, so no answer; the last request shows that nothing came for it.
    requests.append(fence(1 | 2 | 4, {'x', 'y'}).bytes).append(fence(kFenceRequest, {'e', 'n', 'd'}).bytes);
    size_t replies = 0;
    for (const FenceCase &c : cases) replies += 9 + c.payload.size();
    ScriptedConnection peer(Script()
                                .expect(kSetEncodingsDefault + kUpdateRequest)
                                .send(requests)
                                .expect(replies + 9 + 3)
                                .close());
    ASSERT_TRUE(peer.connected());
    const std::vector<UBYTE> sent = runWindowSession(peer, port);
    DeleteMsgPort(port);

    std::vector<SentMessage> fences;
    for (const SentMessage &message : messagesIn(sent))
        if (message.type == 248) fences.push_back(message);
    ASSERT_EQ(fences.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(fences[i].flags, cases[i].replyFlags);
        EXPECT_EQ(fences[i].payload, cases[i].payload);
    }
    EXPECT_EQ(fences.back().flags, 0u);
    EXPECT_EQ(fences.back().payload, (std::vector<UBYTE>{'e', 'n', 'd'}));
}

// A payload past 64 bytes is none a server may send: the stream is taken
// as lost, and nothing is answered.
TEST(Session, AFenceOfMoreThan64BytesIsCorruptedData) {
    ScriptedConnection peer(fence(kFenceRequest | 1, std::vector<UBYTE>(65, 1)));
    ASSERT_TRUE(peer.connected());
    EXPECT_EQ(dispatchServerMessage(peer.context()), kStatusCorruptedData);
    EXPECT_EQ(peer.finish(), std::vector<UBYTE>());
}

// Once the server has said it streams updates, the client turns the stream
// on for what the window shows and asks for no more incremental updates:
// updates that come unasked are drawn, and the client's next message is the
// answer to the fence that follows them.
TEST(Session, ContinuousUpdatesReplaceIncrementalRequests) {
    HeadlessViewer viewer;
    ASSERT_TRUE(viewer.classesMade);
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    ScriptedConnection peer(Script()
                                .expect(kSetEncodingsDefault + kUpdateRequest)
                                .send(serverOfFencesAndStreams())
                                .expect(9 + 1 + kEnableContinuous)
                                .send(rawUpdate(0, 0, 64, 4))  // the full update asked for at the start
                                .send(rawUpdate(3, 7, 5, 4))
                                .send(rawUpdate(0, 47, 64, 4))
                                .send(fence(kFenceRequest, {'z'}))
                                .expect(9 + 1)
                                .close());
    ASSERT_TRUE(peer.connected());
    const std::vector<UBYTE> sent = runWindowSession(peer, port);
    DeleteMsgPort(port);

    const std::vector<SentMessage> messages = messagesIn(sent);
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].type, 2);
    EXPECT_EQ(messages[1].type, 3);
    EXPECT_FALSE(messages[1].incremental);
    EXPECT_EQ(messages[2].type, 248);
    EXPECT_EQ(messages[3].type, 150);
    EXPECT_TRUE(messages[3].incremental) << "enabled";
    EXPECT_EQ(messages[3].width, 64u);
    EXPECT_EQ(messages[3].height, 48u);
    EXPECT_EQ(messages[4].type, 248);
    EXPECT_EQ(messages[4].payload, std::vector<UBYTE>{'z'});
}

// With a server of fences a new pixel format goes at once, behind a fence
// that asks the server to switch as it replies: updates before the reply
// are still read in the old format (here one byte a pixel), the ones after
// it in the new one (four), and a full update is asked for at the reply.
TEST(Session, ANewPixelFormatGoesBehindAFenceAndIsTakenAtItsReply) {
    HeadlessViewer viewer;
    ASSERT_TRUE(viewer.classesMade);
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    Task *self = FindTask(nullptr);
    const ULONG portSignal = 1UL << port->mp_SigBit;
    constexpr ULONG kSetPixelFormat = 20;
    const std::vector<UBYTE> marker = {'f', 'o', 'r', 'm'};

    ScriptedConnection peer(Script()
                                .expect(kSetPixelFormat + kSetEncodingsDefault + kUpdateRequest)
                                .send(serverOfFencesAndStreams())
                                .expect(9 + 1 + kEnableContinuous)
                                .send(rawUpdate(0, 0, 64, 1))
                                .run([=] { Signal(self, portSignal); })  // Colors: "Like server"
                                .expect(9 + 4 + kSetPixelFormat + kSetEncodingsDefault)
                                .send(rawUpdate(5, 5, 8, 1))  // begun before the server read the new format
                                .send(fence(1 | 4, marker))
                                .expect(kUpdateRequest)
                                .send(rawUpdate(0, 0, 64, 4))
                                .send(fence(kFenceRequest, {'z'}))
                                .expect(9 + 1)
                                .close());
    ASSERT_TRUE(peer.connected());
    ClientContext *context = peer.context();
    context->connectionHooks = {coloursLikeServer, nullptr, context};
    context->protocol.depth = 3;  // 8 colours, a byte a pixel
    const std::vector<UBYTE> sent = runWindowSession(peer, port);
    DeleteMsgPort(port);

    const std::vector<SentMessage> messages = messagesIn(sent);
    const UBYTE expectedTypes[] = {0, 2, 3, 248, 150, 248, 0, 2, 3, 248};
    ASSERT_EQ(messages.size(), std::size(expectedTypes));
    for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i].type, expectedTypes[i]) << i;
    EXPECT_EQ(messages[5].flags, kFenceRequest | 1 | 4);
    EXPECT_EQ(messages[5].payload, marker);
    EXPECT_FALSE(messages[8].incremental);
    EXPECT_EQ(messages[8].width, 64u);
}
