// A whole session loop against TigerVNC's Xvnc, with a relay in between that
// keeps what the client sent: the server's fences are answered, updates are
// streamed once the server has said it can, and a new pixel format asked for
// while the screen keeps changing arrives without one update read in the
// wrong format, so that the picture is the server's afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "display/display_setup.h"
#include "display/gadget_layer.h"
#include "display/toolbar_classes.h"
#include "platform/exec.h"
#include "platform/host/host.h"
#include "rfb/handshake.h"
#include "base/status.h"
#include "shell/session.h"
#include "shell/session_display.h"
#include "support/live_client.h"
#include "support/recording_relay.h"
#include "support/root_picture.h"
#include "support/run_binary.h"
#include "support/sent_messages.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

constexpr ULONG kWidth = 96, kHeight = 64;
constexpr ULONG kFenceRequest = 0x80000000UL;

void paintSolid(const std::string &display, const char *colour) {
    const ProgramRun run =
        runBinary("/bin/sh", {"-c", "exec xsetroot -display \"$1\" -solid \"$2\"", "sh", display, colour});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

// Changes the server's screen over and over until stopped, each change
// finished before the next begins.
class BusyScreen {
public:
    explicit BusyScreen(std::string display) : display_(std::move(display)) {}
    ~BusyScreen() { stop(); }
    void start() {
        thread_ = std::thread([this] {
            for (int i = 0; !stopping_; ++i) {
                paintSolid(display_, i % 2 != 0 ? "#c03010" : "#1040d0");
                ++changes_;
            }
        });
    }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int changes() const { return changes_; }

private:
    std::string display_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> changes_{0};
    std::thread thread_;
};

// Where the session stands, looked at from inside it (the options hook runs
// on the session's task): the steps of the test and how far it got.
struct Progress {
    BusyScreen *busy;
    RecordingRelay *relay;
    std::string display;
    std::string picture;
    std::vector<ULONG> screen;
    int step = 0;
    int changesAtFormat = 0;
    bool matched = false;
    std::chrono::steady_clock::time_point giveUp;
};
Progress *progress;

LONG followTheSession(void *owner, ULONG) {
    ClientContext *context = clientOfHook(owner);
    Progress &p = *progress;
    if (std::chrono::steady_clock::now() > p.giveUp) return kStatusQuit;
    switch (p.step) {
        case 0:  // streaming: the screen changes, its update held back in the relay
            if (!context->continuousUpdates) return kStatusOk;
            p.relay->hold(true);
            paintSolid(p.display, "#20a040");
            p.step = 1;
            return kStatusOk;
        case 1:  // Colors: "Like server" with that update in the old format still to come
            if (p.relay->heldBytes() < 16) return kStatusOk;
            context->protocol.depth = 0;
            context->settingsChanged = 1;
            p.step = 2;
            return kStatusOk;
        case 2:  // sent: the held update comes now, then more changes while the format switches
            if (context->settingsChanged) return kStatusOk;
            p.busy->start();
            p.relay->hold(false);
            p.step = 3;
            return kStatusOk;
        case 3:  // the new format taken; a few changes more come in it
            if (context->formatFencePending) return kStatusOk;
            if (p.changesAtFormat == 0) p.changesAtFormat = p.busy->changes() + 1;
            if (p.busy->changes() < p.changesAtFormat + 3) return kStatusOk;
            p.busy->stop();
            paintRoot(p.display, p.picture);
            p.screen = serverScreen(p.display, kWidth, kHeight);
            p.step = 4;
            return kStatusOk;
        default:
            if (!matchesScreen(context->display.framebuffer, p.screen)) return kStatusOk;
            p.matched = true;
            return kStatusQuit;
    }
}

}  // namespace

TEST(ContinuousUpdatesWithXvnc, StreamedUpdatesAndAFencedPixelFormatShowTheServersScreen) {
    for (const char *tool : {"Xvnc", "xwd", "convert", "xsetroot"})
        if (!programOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    XvncServer server;
    ASSERT_TRUE(server.startSized(kWidth, kHeight)) << server.error();
    const std::string directory = makeTestDirectory("farsight-streamed");
    const std::string picture = writeTestPicture(directory, kWidth, kHeight, false);
    paintRoot(server.display(), picture);
    RecordingRelay relay(server.port());
    ASSERT_NE(relay.port(), 0);

    setHostForTesting(&headlessHost());
    ASSERT_TRUE(makeClasses(toolbarClassTable));
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    BusyScreen busy(server.display());
    Progress state{&busy, &relay, server.display(), picture};
    state.giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    progress = &state;
    LONG status = kStatusOk;
    size_t handshake = 0;
    {
        LiveClient client(relay.port());
        ASSERT_TRUE(client.connected());
        ASSERT_GT(negotiate(client.context.get(), nullptr), 0);
        // The server has read all of it: the session's messages start here.
        handshake = relay.clientBytes().size();
        ClientContext *context = client.context.get();
        context->sharedPort = port;
        context->viewer.displayKind = kDisplayWindow;
        context->protocol.depth = 3;  // 8 colours, a byte a pixel; the new format has four
        context->connectionHooks = {followTheSession, nullptr, context};
        initDisplay(&context->display, nullptr, nullptr, context, port, -1, -1, -1, -1);
        context->display.afterRedrawHook = redrawCursorOver;

        // The session looks at its progress whenever woken; this wakes it
        // until it has ended, however slow the machine.
        Task *session = FindTask(nullptr);
        std::atomic<bool> ended{false};
        std::thread waker([&] {
            while (!ended) {
                Signal(session, 1UL << port->mp_SigBit);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        status = runSession(context);
        ended = true;
        waker.join();
    }
    busy.stop();
    freeClasses(toolbarClassTable);
    host().pumpEvents();
    setHostForTesting(nullptr);
    DeleteMsgPort(port);
    removeTestDirectory(directory);

    EXPECT_EQ(status, kStatusQuit) << "a status other than the test's own end: the stream was misread";
    EXPECT_EQ(state.step, 4) << "the session got no further; held " << relay.heldBytes();
    EXPECT_TRUE(state.matched) << "the picture is not the server's";

    const std::vector<UBYTE> sent = relay.clientBytes();
    const std::vector<SentMessage> messages = messagesIn(std::vector<UBYTE>(sent.begin() + static_cast<long>(handshake), sent.end()));
    size_t enabled = messages.size(), formatFence = messages.size();
    int answers = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        const SentMessage &m = messages[i];
        if (m.type == 150 && m.incremental && enabled == messages.size()) {
            enabled = i;
            EXPECT_EQ(m.x, 0u);
            EXPECT_EQ(m.y, 0u);
            EXPECT_EQ(m.width, kWidth);
            EXPECT_EQ(m.height, kHeight);
        }
        if (m.type == 248 && (m.flags & kFenceRequest) == 0) ++answers;
        if (m.type == 248 && (m.flags & kFenceRequest) != 0) formatFence = i;
        if (m.type == 3 && i > enabled) EXPECT_FALSE(m.incremental) << "an incremental request at message " << i;
    }
    ASSERT_LT(enabled, messages.size()) << "continuous updates were never enabled";
    EXPECT_GT(answers, 0) << "no fence of the server's was answered";
    ASSERT_LT(formatFence + 1, messages.size());
    EXPECT_EQ(messages[formatFence + 1].type, 0) << "the pixel format right behind its fence";
}

