// A client context with a framebuffer and the display set up as the program
// sets it up at start, on the headless host.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "decode/framebuffer.h"
#include "display/display_setup.h"
#include "shell/session_display.h"
#include "display/toolbar_classes.h"
#include "platform/cybergraphics.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "platform/intuition_private.h"
#include "render/colour_table.h"
#include "rfb/pixel_format.h"
#include "render/render.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/resources.h"
#include "shell/server_dispatch.h"

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        headlessSetDisplaySize(1024, 768);
        ASSERT_TRUE(openLibraries());
        ASSERT_TRUE(makeClasses(toolbarClassTable));
        context = std::make_unique<ClientContext>();
        context->updateHooks = {resizeOnDesktopSize, nullptr, context.get()};
        attachDisplay(context.get());
        port = CreateMsgPort();
        ASSERT_NE(port, nullptr);
        context->sharedPort = port;
        initDisplay(&display(), nullptr, nullptr, context.get(), port, -1, -1, -1, -1);
        display().afterRedrawHook = redrawCursorOver;
    }

    void TearDown() override {
        closeDisplay(&display());
        freeFramebuffer(&display().framebuffer);
        drainPort();
        DeleteMsgPort(port);
        freeClasses(toolbarClassTable);
        closeLibraries();
        host().pumpEvents();
        setHostForTesting(nullptr);
    }

    Display &display() { return context->display; }
    Framebuffer &framebuffer() { return context->display.framebuffer; }

    // A framebuffer of 0x00RRGGBB pixels (or the one-byte form of format),
    // every pixel a colour of its own.
    void allocate(ULONG width, ULONG height, const PixelFormat &format = kFormat16MColours) {
        buildColourTable(&framebuffer(), &format);
        ASSERT_TRUE(allocateFramebuffer(&framebuffer(), &format, width, height));
        fillPattern(0);
    }

    ULONG patternAt(LONG x, LONG y, ULONG seed) const {
        return ((ULONG(x) * 0x0101u + ULONG(y) * 0x010300u + seed * 0x456789u) & 0x00FFFFFFu);
    }
    void fillPattern(ULONG seed) {
        Framebuffer &fb = framebuffer();
        if (fb.bytesPerPixel != 4) return;
        auto *pixels = reinterpret_cast<ULONG *>(fb.pixels);
        for (ULONG y = 0; y < fb.height; ++y)
            for (ULONG x = 0; x < fb.width; ++x) pixels[y * fb.width + x] = patternAt(LONG(x), LONG(y), seed);
    }

    // What the viewer window shows at a window pixel.
    ULONG shown(LONG x, LONG y) { return ReadRGBPixel(display().window->RPort, UWORD(x), UWORD(y)); }

    bool openWindow(bool scale = false, bool toolbar = false) {
        ULONG error = 0;
        return openDisplay(&display(), "Farsight [test:5900]", false, scale, false, -1, toolbar, false, INVALID_ID, 24,
                           &error);
    }

    // The mode the program would pick for an own screen of the framebuffer's size.
    ULONG bestMode(ULONG depth = 24) {
        ULONG mode = INVALID_ID;
        bool cancelled = false;
        EXPECT_TRUE(chooseScreenMode(false, &mode, &depth, framebuffer().width, framebuffer().height, &cancelled));
        EXPECT_NE(mode, INVALID_ID);
        return mode;
    }

    bool openScreen(CONST_STRPTR title = "Farsight [test:5900]", ULONG depth = 24, bool toolbar = false,
                    bool screenBar = false, ULONG *error = nullptr) {
        ULONG ignored = 0;
        return openDisplay(&display(), title, true, false, false, -1, toolbar, screenBar, bestMode(depth), depth,
                           error != nullptr ? error : &ignored);
    }

    void drainPort() {
        while (Message *message = GetMsg(port)) ReplyMsg(message);
    }

    // A message as the window would send it, with the class and qualifier given.
    static IntuiMessage message(ULONG messageClass, UWORD qualifier = 0, APTR address = nullptr) {
        IntuiMessage m{};
        m.Class = messageClass;
        m.Qualifier = qualifier;
        m.IAddress = address;
        return m;
    }

    std::unique_ptr<ClientContext> context;
    MsgPort *port = nullptr;
};

// As a session has it: the AppIcon port, the server's host and port, and the
// depth the session's pixel format gives.
class SessionDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        context->appIconPort = CreateMsgPort();
        copyString(context->host, "example.org", sizeof(context->host));
        context->port = 5900;
        context->viewer.screenDepth = 24;
        context->viewer.modeId = INVALID_ID;
    }
    void TearDown() override {
        removeAppIcon(context.get());
        DisplayTest::TearDown();
        while (Message *m = GetMsg(context->appIconPort)) ReplyMsg(m);
        DeleteMsgPort(context->appIconPort);
    }
};

