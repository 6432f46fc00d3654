// Server messages through the dispatcher, from bytes on a real socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "clipboard/clipboard.h"
#include "platform/exec.h"
#include "platform/host/host.h"
#include "decode/update_request.h"
#include "rfb/encodings.h"
#include "rfb/pixel_format.h"
#include "shell/session_display.h"
#include "shell/display_hooks.h"
#include "shell/server_dispatch.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"

namespace {

// Records what the dispatcher asked of the display.
struct DisplayCalls {
    int chooseRenderMode = 0;
    bool lastRedraw = false;
    bool renderModeWorks = true;
    int applyOptions = 0;
    int titles = 0;
    std::string order;  // 'o' options applied, 't' title, as they came
} calls;

const DisplayHooks kRecordingHooks = {
    [](ClientContext *, bool keepOverlay, bool redraw, bool forcePens) {
        ++calls.chooseRenderMode;
        calls.lastRedraw = redraw && keepOverlay && forcePens;
        return calls.renderModeWorks;
    },
    [](ClientContext *) -> LONG {
        ++calls.applyOptions;
        calls.order += 'o';
        return kStatusOk;
    },
    [](ClientContext *) {
        ++calls.titles;
        calls.order += 't';
    },
};

std::string hostClipboard() {
    char *text = headlessClipboardText();
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

class ServerDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        calls = DisplayCalls{};
        setHostForTesting(&headlessHost());
        hookData_ = {FindTask(nullptr), AllocSignal(-1)};
        ASSERT_GE(hookData_.signal, 0);
        ASSERT_TRUE(openClipboard(&clipboard_, &hookData_));
        headlessClipboardSetByOtherProgram("before");
        SetSignal(0, signalMask());
    }
    void TearDown() override {
        closeClipboard(&clipboard_);
        FreeSignal(hookData_.signal);
        setHostForTesting(nullptr);
    }
    ULONG signalMask() const { return 1UL << hookData_.signal; }

    // Connects to a peer that sends bytes and closes, with a 4 x 2 framebuffer.
    ScriptedConnection *connect(const RfbBytes &bytes) {
        peer_ = std::make_unique<ScriptedConnection>(bytes);
        EXPECT_TRUE(peer_->connected());
        ClientContext *context = peer_->context();
        setDisplayHooks(context, &kRecordingHooks);
        context->clipboard = &clipboard_;
        format_ = kFormat16MColours;
        context->serverWidth = 4;
        context->serverHeight = 2;
        EXPECT_TRUE(allocateFramebuffer(&context->display.framebuffer, &format_, 4, 2));
        return peer_.get();
    }
    void TearDownPeer() {
        if (peer_) freeFramebuffer(&peer_->context()->display.framebuffer);
    }
    ~ServerDispatch() override { TearDownPeer(); }

    ULONG pixelAt(ULONG x, ULONG y) {
        const Framebuffer &framebuffer = peer_->context()->display.framebuffer;
        ULONG value;
        std::memcpy(&value, framebuffer.pixels + 4 * (y * framebuffer.width + x), 4);
        return value;
    }

    ClipboardHookData hookData_{};
    ClipboardState clipboard_{};
    PixelFormat format_{};
    std::unique_ptr<ScriptedConnection> peer_;
};

TEST_F(ServerDispatch, FramebufferUpdateReachesTheDecoders) {
    ScriptedConnection *peer = connect(RfbBytes()
                                           .updateHeader(1)
                                           .rectangle(1, 1, 2, 1, 0)  // Raw
                                           .pixel(kFormat16MColours, 0x123456)
                                           .pixel(kFormat16MColours, 0xABCDEF));
    EXPECT_GT(dispatchServerMessage(peer->context()), 0);
    EXPECT_EQ(pixelAt(1, 1), 0x123456u);
    EXPECT_EQ(pixelAt(2, 1), 0xABCDEFu);
    EXPECT_EQ(pixelAt(0, 0), 0u);
}

TEST_F(ServerDispatch, ColourMapBeyondTheTableIsReadAndDropped) {
    RfbBytes bytes;
    bytes.u8(1).u8(0).u16(250).u16(10);  // first colour 250, 10 colours
    for (ULONG i = 0; i < 10; ++i) bytes.u16(0x1100 * (i + 1)).u16(0x2233).u16(0xFFFF);
    bytes.u8(2);  // a Bell after it: still in step
    ScriptedConnection *peer = connect(bytes);
    ClientContext *context = peer->context();
    Framebuffer &framebuffer = context->display.framebuffer;
    framebuffer.colourTable[249] = 0x777777;

    EXPECT_GT(dispatchServerMessage(context), 0);
    EXPECT_EQ(framebuffer.colourCount, 10u);
    EXPECT_EQ(framebuffer.colourTable[249], 0x777777u);
    EXPECT_EQ(framebuffer.colourTable[250], 0x1122FFu);
    EXPECT_EQ(framebuffer.colourTable[255], 0x6622FFu);
    EXPECT_EQ(calls.chooseRenderMode, 1);
    EXPECT_TRUE(calls.lastRedraw);

    const unsigned long beeps = headlessBeepCount();
    EXPECT_EQ(dispatchServerMessage(context), kStatusOk);
    EXPECT_EQ(headlessBeepCount(), beeps + 1);
}

TEST_F(ServerDispatch, ColourCountStaysInsideTheTable) {
    RfbBytes bytes;
    bytes.u8(1).u8(0).u16(0).u16(300);
    for (ULONG i = 0; i < 300; ++i) bytes.u16(0).u16(0).u16(0);
    ScriptedConnection *peer = connect(bytes);
    EXPECT_GT(dispatchServerMessage(peer->context()), 0);
    EXPECT_EQ(peer->context()->display.framebuffer.colourCount, 256u);
}

TEST_F(ServerDispatch, ColourMapWithoutARenderModeIsOutOfMemory) {
    calls.renderModeWorks = false;
    ScriptedConnection *peer = connect(RfbBytes().u8(1).u8(0).u16(0).u16(1).u16(0).u16(0).u16(0));
    EXPECT_EQ(dispatchServerMessage(peer->context()), kStatusNoMemory);
}

TEST_F(ServerDispatch, BellBeepsAndReadsNothingMore) {
    ScriptedConnection *peer = connect(RfbBytes().u8(2).u8(2));
    const unsigned long beeps = headlessBeepCount();
    EXPECT_EQ(dispatchServerMessage(peer->context()), kStatusOk);
    EXPECT_EQ(headlessBeepCount(), beeps + 1);
    EXPECT_EQ(dispatchServerMessage(peer->context()), kStatusOk);
    EXPECT_EQ(headlessBeepCount(), beeps + 2);
    EXPECT_EQ(dispatchServerMessage(peer->context()), kStatusDisconnected);
}

TEST_F(ServerDispatch, CutTextGoesToTheClipboardAndIsNotEchoed) {
    ScriptedConnection *peer =
        connect(RfbBytes().u8(3).u8(0).u16(0).u32(4).u8('c').u8(0xE9).u8('\r').u8('\n'));
    EXPECT_GT(dispatchServerMessage(peer->context()), 0);
    EXPECT_EQ(hostClipboard(), "c\xC3\xA9\r\n");  // ISO 8859-1 from the server, UTF-8 on the host
    EXPECT_EQ(SetSignal(0, signalMask()) & signalMask(), 0u);
    EXPECT_TRUE(peer->finish().empty());

    // The hook is back: the next change by another program is noticed.
    headlessClipboardSetByOtherProgram("later");
    EXPECT_NE(SetSignal(0, signalMask()) & signalMask(), 0u);
}

TEST_F(ServerDispatch, CutTextThatIsNotWantedOrEmptyKeepsTheStreamInStep) {
    struct Case {
        const char *name;
        UWORD noClipboard;
        std::vector<UBYTE> text;
    };
    const Case cases[] = {
        {"empty", 0, {}},
        {"NOCLIPBOARD", 1, {'s', 'e', 'c', 'r', 'e', 't'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RfbBytes bytes;
        bytes.u8(3).u8(0).u16(0).u32(static_cast<ULONG>(c.text.size())).append(c.text);
        bytes.u8(2);  // Bell: the next message is found where it starts
        ScriptedConnection *peer = connect(bytes);
        peer->context()->viewer.noClipboard = c.noClipboard;
        const unsigned long beeps = headlessBeepCount();
        EXPECT_GT(dispatchServerMessage(peer->context()), 0);
        EXPECT_EQ(dispatchServerMessage(peer->context()), kStatusOk);
        EXPECT_EQ(headlessBeepCount(), beeps + 1);
        EXPECT_EQ(hostClipboard(), "before");
        TearDownPeer();
        peer_.reset();
    }
}

TEST_F(ServerDispatch, HugeCutTextIsDroppedAsItArrives) {
    // No buffer is made for 2 GiB of text: it is read and dropped in pieces,
    // here until the server goes away part-way. (A length with the top bit
    // set is the extended form.)
    RfbBytes bytes;
    bytes.u8(3).u8(0).u16(0).u32(0x7FFFFFFFUL);
    for (int i = 0; i < 5000; ++i) bytes.u8('x');
    ScriptedConnection *peer = connect(bytes);
    EXPECT_EQ(dispatchServerMessage(peer->context()), kStatusDisconnected);
    EXPECT_EQ(hostClipboard(), "before");
}

TEST_F(ServerDispatch, ResizeReallocatesAndAsksForAFullUpdate) {
    ScriptedConnection *peer = connect(RfbBytes().u8(4).u8(0).u16(6).u16(3).u8(4).u8(0).u16(6).u16(3));
    ClientContext *context = peer->context();
    context->incrementalAllowed = 1;
    EXPECT_GT(dispatchServerMessage(context), 0);
    EXPECT_EQ(context->serverWidth, 6u);
    EXPECT_EQ(context->serverHeight, 3u);
    EXPECT_EQ(context->display.framebuffer.width, 6u);
    EXPECT_EQ(context->display.framebuffer.height, 3u);
    EXPECT_EQ(context->incrementalAllowed, 0);
    EXPECT_EQ(context->askOnce, 1);
    EXPECT_EQ(calls.applyOptions, 1);
    EXPECT_EQ(calls.titles, 1);
    // The title names the new size before an own screen is reopened with it.
    EXPECT_EQ(calls.order, "to");

    // To the same size: the pixels stay, the display is still reconfigured,
    // but the screen mode is not asked for again.
    const ULONG marker = 0x00C0FFEE;
    std::memcpy(context->display.framebuffer.pixels + 4 * 7, &marker, 4);
    context->incrementalAllowed = 1;
    context->askOnce = 0;
    EXPECT_GT(dispatchServerMessage(context), 0);
    EXPECT_EQ(pixelAt(1, 1), marker);
    EXPECT_EQ(context->incrementalAllowed, 0);
    EXPECT_EQ(calls.applyOptions, 2);
    EXPECT_EQ(context->askOnce, 0);
}

// Resident memory of this process, in bytes.
size_t residentBytes() {
    FILE *file = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0, resident = 0;
    if (file != nullptr) {
        if (std::fscanf(file, "%lu %lu", &pages, &resident) != 2) resident = 0;
        std::fclose(file);
    }
    return resident * 4096UL;
}

// Each size the server names is the size of the next request, and a size
// its pixels do not fill takes no memory: 65535 x 65535 one-byte pixels are
// gigabytes only once the server has sent them.
TEST_F(ServerDispatch, ResizeNamesTheNewSizeInTheNextRequestAndCostsNoMemoryYet) {
    ScriptedConnection *peer = connect(RfbBytes().u8(4).u8(0).u16(300).u16(200).u8(4).u8(0).u16(65535).u16(65535));
    ClientContext *context = peer->context();
    format_ = kFormat256Colours;
    ASSERT_TRUE(allocateFramebuffer(&context->display.framebuffer, &format_, 4, 2));
    context->viewer.displayKind = kDisplayWindow;
    context->incrementalAllowed = 1;
    context->updateOutstanding = kIncrementalOutstanding;
    ASSERT_GT(dispatchServerMessage(context), 0);
    ASSERT_GT(requestUpdate(context), 0);
    context->updateOutstanding = kNoUpdateOutstanding;  // as if answered
    const size_t before = residentBytes();
    const LONG status = dispatchServerMessage(context);
    EXPECT_LT(residentBytes(), before + (64UL << 20));
    if (status > 0) {
        EXPECT_EQ(context->display.framebuffer.width, 65535u);
        ASSERT_GT(requestUpdate(context), 0);
    } else {
        EXPECT_EQ(status, kStatusNoMemory);  // where even the address space is short
    }
    freeFramebuffer(&context->display.framebuffer);
    const std::vector<UBYTE> sent = peer->finish();
    // Full requests for the whole framebuffer: 300 x 200, then 65535 x 65535.
    const std::vector<UBYTE> first = {3, 0, 0, 0, 0, 0, 0x01, 0x2C, 0x00, 0xC8};
    ASSERT_GE(sent.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), sent.begin()));
    if (status > 0) {
        const std::vector<UBYTE> second = {3, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        ASSERT_EQ(sent.size(), first.size() + second.size());
        EXPECT_TRUE(std::equal(second.begin(), second.end(), sent.begin() + 10));
    }
}

TEST_F(ServerDispatch, FileListIsPrintedWithoutControlBytes) {
    const std::string names("a\x1b]0;owned\x07z\0ok\x9b" "2J\0caf\xE9\0", 24);
    RfbBytes bytes;
    bytes.u8(130).u8(1).u16(4).u16(static_cast<ULONG>(names.size())).u16(7);
    bytes.u32(10).u32(0x5F5E0FF);   // file 1: size, time
    bytes.u32(4000000000UL).u32(1);  // file 2
    bytes.u32(3).u32(0xDEADBEEF);    // file 3
    bytes.u32(9).u32(9);             // file 4: no name left for it
    bytes.append(names.data(), names.size());
    bytes.u8(2);
    ScriptedConnection *peer = connect(bytes);

    ::testing::internal::CaptureStdout();
    const LONG status = dispatchServerMessage(peer->context());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_GT(status, 0);
    const std::string pad(32, ' ');
    EXPECT_EQ(out, "RFB_FILELISTDATA\n"
                   "ServerFileListData:\nFlags=1\nNumFiles=4\nDataSize=24\nCompressedSize=7\n--------------\n"
                   "a?]0;owned?z" + pad.substr(12) + " (10:05f5e0ff)\n"
                   "ok?2J" + pad.substr(5) + " (4000000000:00000001)\n"
                   "caf\xE9" + pad.substr(4) + " (3:deadbeef)\n");
    EXPECT_EQ(dispatchServerMessage(peer->context()), kStatusOk);  // the Bell after it
}

// A new desktop name arrives as a rectangle of an update: it replaces the
// ServerInit name, as long as that may be, and the titles follow. The Bell
// behind each shows the stream still in step.
TEST_F(ServerDispatch, ADesktopNameRenamesTheDesktopAndTheTitlesFollow) {
    struct Case {
        const char *what;
        std::string sent;
        std::string kept;
        std::string shown;  // in the title, between brackets
    };
    const std::string longName(kDesktopNameKept + 40, 'n');
    const Case cases[] = {
        {"a plain name", "build farm 3", "build farm 3", "build farm 3"},
        {"no name", "", "", ""},
        {"longer than a name is kept: the rest is read and dropped", longName, longName.substr(0, kDesktopNameKept),
         longName.substr(0, kDesktopNameKept)},
        {"control bytes, kept as sent, shown as question marks", "a\x1b]0;owned\x07z", "a\x1b]0;owned\x07z",
         "a?]0;owned?z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        calls = DisplayCalls{};
        RfbBytes bytes = RfbBytes().updateHeader(2).rectangle(0, 0, 0, 0, kEncodingDesktopName);
        bytes.u32(static_cast<ULONG>(c.sent.size())).append(c.sent.data(), c.sent.size());
        bytes.rectangle(0, 0, 1, 1, kEncodingRaw).pixel(kFormat16MColours, 0x123456).u8(2);
        ScriptedConnection *peer = connect(bytes);
        ClientContext *context = peer->context();
        context->updateHooks.rename = renameOnDesktopName;
        std::strcpy(context->desktopName, "first");
        EXPECT_GT(dispatchServerMessage(context), 0);
        EXPECT_EQ(std::string(context->desktopName), c.kept);
        EXPECT_EQ(pixelAt(0, 0), 0x123456u);
        EXPECT_EQ(calls.titles, 1);
        const std::string title = formatScreenTitle(context);
        EXPECT_NE(title.find("(" + c.shown + ")"), std::string::npos) << title;
        EXPECT_EQ(dispatchServerMessage(context), kStatusOk);  // the Bell
        TearDownPeer();
        peer_.reset();
    }
}

// The server answers the offer of key events with places by a rectangle of
// that encoding, with no data; from then on keys go with their places.
TEST_F(ServerDispatch, AKeyPlacesRectangleTurnsThemOnAndCarriesNoData) {
    ScriptedConnection *peer = connect(RfbBytes()
                                           .updateHeader(2)
                                           .rectangle(0, 0, 0, 0, kEncodingQemuExtendedKeyEvent)
                                           .rectangle(0, 0, 1, 1, kEncodingRaw)
                                           .pixel(kFormat16MColours, 0x123456)
                                           .u8(2));
    ClientContext *context = peer->context();
    EXPECT_EQ(context->qemuKeyEvents, 0);
    EXPECT_GT(dispatchServerMessage(context), 0);
    EXPECT_EQ(context->qemuKeyEvents, 1);
    EXPECT_EQ(pixelAt(0, 0), 0x123456u);
    EXPECT_EQ(dispatchServerMessage(context), kStatusOk);  // the Bell
}

TEST_F(ServerDispatch, UnknownTypeIsCorruptedData) {
    ScriptedConnection *peer = connect(RfbBytes().u8(77).u8(2));
    EXPECT_EQ(dispatchServerMessage(peer->context()), kStatusCorruptedData);
}

TEST_F(ServerDispatch, EveryTruncatedMessageFailsCleanly) {
    const std::vector<std::pair<const char *, RfbBytes>> messages = {
        {"update", RfbBytes().updateHeader(1).rectangle(0, 0, 1, 1, 0).pixel(kFormat16MColours, 0xFF)},
        {"colour map", RfbBytes().u8(1).u8(0).u16(3).u16(2).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6)},
        {"cut text", RfbBytes().u8(3).u8(0).u16(0).u32(3).u8('a').u8('b').u8('c')},
        {"resize", RfbBytes().u8(4).u8(0).u16(5).u16(5)},
        {"file list", RfbBytes().u8(130).u8(0).u16(1).u16(2).u16(2).u32(1).u32(2).u8('f').u8(0)},
        {"desktop name", RfbBytes().updateHeader(1).rectangle(0, 0, 0, 0, kEncodingDesktopName).u32(3).append("abc", 3)},
    };
    for (const auto &[name, whole] : messages) {
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            ScriptedConnection *peer = connect(RfbBytes().append(whole.data(), cut));
            ::testing::internal::CaptureStdout();
            EXPECT_LE(dispatchServerMessage(peer->context()), 0);
            ::testing::internal::GetCapturedStdout();
            TearDownPeer();
            peer_.reset();
        }
    }
}

}  // namespace
