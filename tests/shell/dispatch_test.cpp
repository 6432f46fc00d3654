// The dispatcher and the commands, with a viewer window on the headless host
// and a scripted server that records what the client sends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decode/update_request.h"
#include "display/display_setup.h"
#include "shell/session_display.h"
#include "display/toolbar_classes.h"
#include "shell/dialogs.h"
#include "gui/options_window.h"
#include "gui/status_window.h"
#include "input/input_queue.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "platform/intuition_private.h"
#include "render/colour_table.h"
#include "rfb/pixel_format.h"
#include "render/display_value.h"
#include "render/render.h"
#include "shell/display_hooks.h"
#include "shell/protocol_options.h"
#include "rfb/client_messages.h"
#include "base/status.h"
#include "shell/actions.h"
#include "shell/dispatch.h"
#include "shell/session.h"
#include "support/scripted_server.h"

namespace {

constexpr UWORD kRawKeyF = 0x23;
constexpr UWORD kRawKeyS = 0x21;
constexpr UWORD kRawKeyX = 0x32;

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        ASSERT_TRUE(makeClasses(toolbarClassTable));
        ASSERT_TRUE(peer.connected());
        context = peer.context();
        context->sharedPort = CreateMsgPort();
        context->appIconPort = CreateMsgPort();
        ASSERT_NE(context->sharedPort, nullptr);
        ASSERT_NE(context->appIconPort, nullptr);
        openDialogFont(&context->dialogFont, nullptr, 0);
        initDialogWindow(&context->statusWindow);
        initDialogWindow(&context->information.dialog);
        context->connectionHooks = {serveWhileWaiting, nullptr, context};
        installDisplayHooks(context);
        context->serverWidth = 64;
        context->serverHeight = 48;
        serialisePixelFormat(kFormat16MColours, context->serverFormat);
        std::strcpy(context->host, "127.0.0.1");
        ASSERT_TRUE(allocateFramebuffer(&context->display.framebuffer, &kFormat16MColours, 64, 48));
        buildColourTable(&context->display.framebuffer, &kFormat16MColours);
        initDisplay(&context->display, afterDisplayOpen, beforeDisplayClose, context, context->sharedPort, -1, -1, -1,
                    -1);
        context->display.afterRedrawHook = redrawCursorOver;
        clearInput(&context->userInput);
        context->viewer.displayKind = kDisplayWindow;
        context->viewer.screenDepth = 24;  // as a session sets it from the pixel format
        ASSERT_GT(openSessionDisplay(context), 0);
        ASSERT_NE(context->display.window, nullptr);
    }
    void TearDown() override {
        if (context == nullptr) return;
        closeDisplay(&context->display);
        removeAppIcon(context);
        freeDialogs(context);
        freeFramebuffer(&context->display.framebuffer);
        while (Message *message = GetMsg(context->sharedPort)) ReplyMsg(message);
        DeleteMsgPort(context->sharedPort);
        DeleteMsgPort(context->appIconPort);
        setDisplayHooks(context, nullptr);
        host().pumpEvents();
        freeClasses(toolbarClassTable);
        setHostForTesting(nullptr);
    }

    HostWindow *viewerHost() { return recordOf(context->display.window)->host; }
    ULONG portSignal() const { return 1UL << context->sharedPort->mp_SigBit; }
    // What the user did reaches the port; the dispatcher then serves it.
    LONG serve() {
        host().pumpEvents();
        return dispatchEvents(context, portSignal());
    }
    void press(UWORD rawKey, UWORD qualifiers) {
        headlessKey(viewerHost(), rawKey, true, qualifiers);
        headlessKey(viewerHost(), rawKey, false, qualifiers);
    }

    ScriptedConnection peer{Script().close()};
    ClientContext *context = nullptr;
};

// KeyEvent: type 4, down flag, two bytes of padding, the keysym.
std::vector<UBYTE> keyEvent(bool down, ULONG keysym) {
    return {4, UBYTE(down ? 1 : 0), 0, 0, UBYTE(keysym >> 24), UBYTE(keysym >> 16), UBYTE(keysym >> 8), UBYTE(keysym)};
}

}  // namespace

TEST_F(Dispatch, RightAmigaFTogglesBetweenWindowAndOwnScreen) {
    press(kRawKeyF, IEQUALIFIER_RCOMMAND);
    EXPECT_EQ(serve(), kStatusOk);
    EXPECT_EQ(context->viewer.displayKind, ULONG{kDisplayOwnScreen});
    EXPECT_EQ(context->viewerBackup.displayKind, ULONG{kDisplayOwnScreen});
    EXPECT_EQ(context->display.kind, LONG{kDisplayKindScreen});
    // The shifted letter gives the same command.
    press(kRawKeyF, IEQUALIFIER_RCOMMAND | IEQUALIFIER_LSHIFT);
    EXPECT_EQ(serve(), kStatusOk);
    EXPECT_EQ(context->viewer.displayKind, ULONG{kDisplayWindow});
    EXPECT_EQ(context->display.kind, LONG{kDisplayKindWindow});
}

TEST_F(Dispatch, RightAmigaSScalesTheFramebufferIntoTheWindowAndBack) {
    Display &display = context->display;
    ULONG *pixels = reinterpret_cast<ULONG *>(display.framebuffer.pixels);
    for (ULONG y = 0; y < 48; ++y)
        for (ULONG x = 0; x < 64; ++x) pixels[y * 64 + x] = (x << 18) | (y << 10) | 0x40;
    press(kRawKeyS, IEQUALIFIER_RCOMMAND);
    EXPECT_EQ(serve(), kStatusOk);
    EXPECT_EQ(context->viewer.scale, 1u);
    EXPECT_EQ(context->viewerBackup.scale, 1u);
    EXPECT_EQ(context->viewerEdit.scale, 1u);
    EXPECT_EQ(display.scale, 1);
    // Made half as large, the window shows every second pixel of every second
    // row (the local cursor covers the top left corner), through the pens of
    // its screen where it has no true colour.
    const auto shownAs = [&display](ULONG v) {
        return display.trueColour ? v : display.framebuffer.colourTable[paletteIndexOfXrgb(v)];
    };
    const int frameWidth = display.window->Width - display.viewWidth;
    const int frameHeight = display.window->Height - display.viewHeight;
    headlessResize(viewerHost(), frameWidth + 32, frameHeight + 24);
    EXPECT_EQ(serve(), kStatusOk);
    ASSERT_EQ(display.viewWidth, 32);
    ASSERT_EQ(display.viewHeight, 24);
    EXPECT_EQ(display.renderMode, LONG{kRenderScaled});
    host().pumpEvents();
    for (int j = 12; j < 24; ++j)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(headlessWindowPixel(viewerHost(), display.marginLeft + i, display.marginTop + j) & 0xFFFFFF,
                      shownAs(pixels[(2 * j) * 64 + 2 * i]))
                << i << "," << j;
    press(kRawKeyS, IEQUALIFIER_RCOMMAND);
    EXPECT_EQ(serve(), kStatusOk);
    EXPECT_EQ(context->viewer.scale, 0u);
    EXPECT_EQ(display.scale, 0);
    EXPECT_EQ(display.renderMode, LONG{kRenderDirect});
}

TEST_F(Dispatch, RightAmigaWithAnotherKeyIsSentToTheServer) {
    press(kRawKeyX, IEQUALIFIER_RCOMMAND);
    EXPECT_EQ(serve(), kStatusOk);
    EXPECT_EQ(context->display.kind, LONG{kDisplayKindWindow});
    std::vector<UBYTE> expected = keyEvent(true, 'x');
    const std::vector<UBYTE> release = keyEvent(false, 'x');
    expected.insert(expected.end(), release.begin(), release.end());
    EXPECT_EQ(peer.finish(), expected);
}

TEST_F(Dispatch, ClosingTheViewerWindowQuitsWithoutAMessage) {
    headlessCloseRequest(viewerHost());
    EXPECT_EQ(serve(), kStatusQuit);
}

TEST_F(Dispatch, CommandsEndTheSessionOrAskForAFullUpdate) {
    EXPECT_EQ(performAction(context, kActionReconnect), kStatusReconnect);
    EXPECT_EQ(performAction(context, kActionQuit), kStatusQuit);
    context->incrementalAllowed = 1;
    EXPECT_EQ(performAction(context, kActionRefresh), kStatusOk);
    ASSERT_GT(requestUpdate(context), 0);
    const std::vector<UBYTE> sent = peer.finish();
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(sent[0], 3);  // FramebufferUpdateRequest
    EXPECT_EQ(sent[1], 0);  // of the whole screen, not incremental
}

TEST_F(Dispatch, ToolbarToggleKeepsTheCopiesInStep) {
    ASSERT_EQ(context->viewer.toolbar, 0);
    EXPECT_EQ(performAction(context, kActionToolbar), kStatusOk);
    EXPECT_EQ(context->viewer.toolbar, 1);
    EXPECT_EQ(context->viewerBackup.toolbar, 1);
    EXPECT_EQ(context->viewerEdit.toolbar, 1);
    EXPECT_EQ(context->display.toolbar, 1);
}

TEST_F(Dispatch, IconifiedTheAppIconBringsTheDisplayBack) {
    const LONG left = context->display.window->LeftEdge, top = context->display.window->TopEdge;
    EXPECT_EQ(performAction(context, kActionIconify), kStatusOk);
    EXPECT_EQ(context->display.window, nullptr);
    ASSERT_NE(context->appIcon, nullptr);
    ASSERT_EQ(headlessAppIconCount(), 1);
    headlessDoubleClick(headlessAppIcon(0), 10, 10);
    host().pumpEvents();
    EXPECT_EQ(dispatchEvents(context, 1UL << context->appIconPort->mp_SigBit), kStatusOk);
    ASSERT_NE(context->display.window, nullptr);
    EXPECT_EQ(context->appIcon, nullptr);
    EXPECT_EQ(context->display.window->LeftEdge, left);
    EXPECT_EQ(context->display.window->TopEdge, top);
}

TEST_F(Dispatch, InformationOpensOnTheViewersScreen) {
    EXPECT_EQ(performAction(context, kActionInformation), kStatusOk);
    ASSERT_NE(context->information.dialog.window, nullptr);
    EXPECT_EQ(context->information.dialog.window->WScreen, context->display.window->WScreen);
}

TEST_F(Dispatch, AClipboardChangeDuringTheHandshakeWaitsForTheSession) {
    context->clipboardSignal = AllocSignal(-1);
    ASSERT_GE(context->clipboardSignal, 0);
    context->sessionRunning = 0;
    EXPECT_EQ(dispatchEvents(context, 1UL << context->clipboardSignal), kStatusOk);
    EXPECT_EQ(context->clipboardPending, 1);
    FreeSignal(context->clipboardSignal);
    context->clipboardSignal = -1;
    // Nothing but the handshake reached the server.
    EXPECT_EQ(peer.finish(), std::vector<UBYTE>{});
}

TEST_F(Dispatch, CancelInTheStatusWindowGivesUpQuietly) {
    ASSERT_TRUE(showStatusWindow(context));
    Window *status = context->statusWindow.window;
    const Gadget *cancel = nullptr;
    for (const Gadget *gadget = status->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget)
        if (gadget->GadgetID == 2 && gadget->Width > 0) cancel = gadget;
    ASSERT_NE(cancel, nullptr);
    const int x = cancel->LeftEdge + cancel->Width / 2, y = cancel->TopEdge + cancel->Height / 2;
    HostWindow *statusHost = recordOf(status)->host;
    headlessButton(statusHost, 1, true, x, y, 0);
    headlessButton(statusHost, 1, false, x, y, 0);
    EXPECT_EQ(serve(), kStatusQuit);
}

namespace {

// The options window's gadget of that ID in the window now.
Gadget *optionsGadget(ClientContext *context, UWORD id) {
    for (Gadget *g = context->options.dialog.window->FirstGadget; g != nullptr; g = g->NextGadget)
        if (g->GadgetID == id && g->Width > 0) return g;
    return nullptr;
}

void clickOptions(ClientContext *context, UWORD id) {
    Gadget *g = optionsGadget(context, id);
    ASSERT_NE(g, nullptr) << id;
    HostWindow *hostWindow = recordOf(context->options.dialog.window)->host;
    const int x = g->LeftEdge + g->Width / 2, y = g->TopEdge + g->Height / 2;
    headlessButton(hostWindow, 1, true, x, y, 0);
    headlessButton(hostWindow, 1, false, x, y, 0);
}

// The first encoding of each SetEncodings message in what the client sent
// (nothing else is sent in these tests).
std::vector<LONG> preferredEncodings(const std::vector<UBYTE> &sent) {
    std::vector<LONG> out;
    for (size_t at = 0; at + 4 <= sent.size() && sent[at] == 2;) {
        const size_t count = size_t{sent[at + 2]} << 8 | sent[at + 3];
        if (count > 0 && at + 8 <= sent.size())
            out.push_back(static_cast<LONG>(ULONG{sent[at + 4]} << 24 | ULONG{sent[at + 5]} << 16 |
                                            ULONG{sent[at + 6]} << 8 | sent[at + 7]));
        at += 4 + 4 * count;
    }
    return out;
}

constexpr UWORD kTestButton = 6, kCancelButton = 8, kEncoderCycle = 14;

}  // namespace

TEST_F(Dispatch, OptionsAndAboutSwitchTheWindowsPage) {
    // About on a closed window opens it on the About page.
    EXPECT_EQ(performAction(context, kActionAbout), kStatusOk);
    ASSERT_NE(context->options.dialog.window, nullptr);
    EXPECT_EQ(context->options.currentPage, kPageAbout);
    EXPECT_NE(optionsGadget(context, 50), nullptr);
    // Options on the About page goes to the first page, About back again.
    EXPECT_EQ(performAction(context, kActionOptions), kStatusOk);
    EXPECT_EQ(context->options.currentPage, kPageCodecs);
    EXPECT_EQ(optionsGadget(context, 50), nullptr);
    EXPECT_EQ(performAction(context, kActionAbout), kStatusOk);
    EXPECT_EQ(context->options.currentPage, kPageAbout);
    // Closed on About, Options opens it on the first page.
    closeOptionsWindow(&context->options);
    EXPECT_EQ(performAction(context, kActionOptions), kStatusOk);
    EXPECT_EQ(context->options.currentPage, kPageCodecs);
    EXPECT_NE(optionsGadget(context, kEncoderCycle), nullptr);
}

TEST_F(Dispatch, TestThenCancelReturnsToTheOptionsAtOpeningAndSendsThemAgain) {
    context->sessionRunning = 1;
    context->sentSettings = context->protocol;
    ASSERT_EQ(performAction(context, kActionOptions), kStatusOk);
    // Raw is the last encoder choice: one step back from Tight.
    for (int i = 0; i < 7; ++i) {
        clickOptions(context, kEncoderCycle);
        ASSERT_EQ(serve(), kStatusOk);
    }
    ASSERT_EQ(context->protocolEdit.encoderId, 7u);
    context->viewerEdit.toolbar = 1;  // as if checked on the Display page
    clickOptions(context, kTestButton);
    ASSERT_EQ(serve(), kStatusOk);
    EXPECT_NE(context->options.dialog.window, nullptr);
    EXPECT_EQ(context->protocol.encoderId, 7u);
    EXPECT_EQ(context->settingsChanged, 1);
    EXPECT_EQ(context->viewer.toolbar, 1);
    EXPECT_EQ(context->display.toolbar, 1);
    ASSERT_GT(applyProtocolOptions(context, context->protocol), 0);

    clickOptions(context, kCancelButton);
    ASSERT_EQ(serve(), kStatusOk);
    EXPECT_EQ(context->options.dialog.window, nullptr);
    EXPECT_EQ(context->protocol.encoderId, 0u);
    EXPECT_EQ(context->viewer.toolbar, 0);
    EXPECT_EQ(context->display.toolbar, 0);
    ASSERT_GT(applyProtocolOptions(context, context->protocol), 0);
    // Raw (0) first after Test, Tight (7) first again after Cancel.
    EXPECT_EQ(preferredEncodings(peer.finish()), (std::vector<LONG>{0, 7}));
}

TEST_F(Dispatch, AnotherFontRebuildsTheOpenDialogsWithIt) {
    ASSERT_EQ(performAction(context, kActionInformation), kStatusOk);
    ASSERT_EQ(performAction(context, kActionOptions), kStatusOk);
    context->viewerEdit.fontSize = 11;
    clickOptions(context, kTestButton);
    ASSERT_EQ(serve(), kStatusOk);
    EXPECT_EQ(context->dialogFont.size, 11u);
    ASSERT_NE(context->options.dialog.window, nullptr);
    ASSERT_NE(context->information.dialog.window, nullptr);
    // Still in front of the information window.
    EXPECT_EQ(context->display.window->WScreen->LayerInfo.top_layer->Window, context->options.dialog.window);
}

TEST_F(Dispatch, AnOptionOfNeitherDisplayNorFontTakesEffectWithoutRebuildingEither) {
    ASSERT_EQ(performAction(context, kActionOptions), kStatusOk);
    const Window *options = context->options.dialog.window;
    const Window *viewer = context->display.window;
    context->viewerEdit.amigaCursor = 1;
    clickOptions(context, kTestButton);
    ASSERT_EQ(serve(), kStatusOk);
    EXPECT_EQ(context->viewer.amigaCursor, 1);
    EXPECT_EQ(context->options.dialog.window, options);
    EXPECT_EQ(context->display.window, viewer);
}
