// Every dialog laid out for small, middle and large dialog fonts, on the
// headless host, looked at as a user would: each gadget and the label or
// level beside it inside the window, none over another, labels inside
// buttons whole, and the gadgets of a row on one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gui/connection_window.h"
#include "gui/information_window.h"
#include "gui/options_window.h"
#include "gui/status_window.h"
#include "platform/gadtools.h"
#include "platform/gadtools_private.h"
#include "platform/graphics.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "rfb/pixel_format.h"
#include "rfb/socket.h"
#include "shell/client_context.h"
#include "support/scripted_server.h"

namespace {

constexpr const char *kWidestPeer = "[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]:65535";

constexpr LONG kLabelGap = 8;  // between a gadget and the text beside it

struct Box {
    LONG left, top, right, bottom;  // right and bottom exclusive
    bool overlaps(const Box &o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// What a gadget covers: its box and, beside it, its label or level.
struct Covered {
    UWORD id;
    std::string label;
    Box box, all;
    LONG insideLabelWidth;  // a label inside the box: its width, else -1
};

LONG textWidth(Window *window, TextFont *font, const char *text) {
    RastPort rastPort = *window->RPort;
    if (font != nullptr) SetFont(&rastPort, font);
    return TextLength(&rastPort, text, static_cast<ULONG>(std::strlen(text)));
}

std::vector<Covered> coveredBy(Window *window) {
    std::vector<Covered> all;
    for (Gadget *gadget = window->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget) {
        GadToolsData *data = gadToolsData(gadget);
        if (data == nullptr || gadget->Width <= 0) continue;
        Covered c{gadget->GadgetID, data->label != nullptr ? data->label : "", {}, {}, -1};
        c.box = {gadget->LeftEdge, gadget->TopEdge, gadget->LeftEdge + gadget->Width, gadget->TopEdge + gadget->Height};
        c.all = c.box;
        TextFont *font = fontOf(data, nullptr);
        const LONG lineHeight = font != nullptr ? font->tf_YSize : 8;
        const LONG textTop = c.box.top + (gadget->Height - lineHeight) / 2;
        auto beside = [&](LONG left, LONG right) {
            c.all.left = std::min(c.all.left, left);
            c.all.right = std::max(c.all.right, right);
            c.all.top = std::min(c.all.top, textTop);
            c.all.bottom = std::max(c.all.bottom, textTop + lineHeight);
        };
        if (!c.label.empty() && data->image == nullptr) {
            const LONG width = textWidth(window, font, c.label.c_str());
            if (data->placement & PLACETEXT_IN) {
                c.insideLabelWidth = width;
            } else if (data->placement & PLACETEXT_RIGHT) {
                beside(c.box.right + kLabelGap, c.box.right + kLabelGap + width);
            } else if (data->placement & PLACETEXT_LEFT) {
                beside(c.box.left - kLabelGap - width, c.box.left);
            }
        }
        if (data->kind == SLIDER_KIND && (data->slider.levelPlace & PLACETEXT_RIGHT)) {
            beside(c.box.right, c.box.right + kLabelGap + data->slider.maxLevelLen * textWidth(window, font, "0"));
        }
        all.push_back(c);
    }
    return all;
}

// The window as its user sees it, checked all over; what shows it wrong is reported by name.
void expectLaidOut(Window *window, const std::string &what) {
    SCOPED_TRACE(what);
    const Box inner{window->BorderLeft, window->BorderTop, window->Width - window->BorderRight,
                    window->Height - window->BorderBottom};
    const std::vector<Covered> gadgets = coveredBy(window);
    ASSERT_FALSE(gadgets.empty());
    for (const Covered &g : gadgets) {
        EXPECT_GE(g.all.left, inner.left) << g.id << " " << g.label;
        EXPECT_LE(g.all.right, inner.right) << g.id << " " << g.label;
        EXPECT_GE(g.all.top, inner.top) << g.id << " " << g.label;
        EXPECT_LE(g.all.bottom, inner.bottom) << g.id << " " << g.label;
        if (g.insideLabelWidth >= 0) {
            EXPECT_LE(g.insideLabelWidth, g.box.right - g.box.left - 2 * kTextMargin) << g.id << " " << g.label;
        }
    }
    for (size_t i = 0; i < gadgets.size(); ++i) {
        for (size_t j = i + 1; j < gadgets.size(); ++j) {
            const Covered &a = gadgets[i], &b = gadgets[j];
            EXPECT_FALSE(a.all.overlaps(b.all)) << a.id << " " << a.label << " over " << b.id << " " << b.label;
            // Side by side in a row: on one line, to the pixel as rounding leaves it.
            const bool sameRow = a.box.top < b.box.bottom && b.box.top < a.box.bottom;
            if (sameRow) {
                EXPECT_LE(std::abs((a.box.top + a.box.bottom) - (b.box.top + b.box.bottom)), 2)
                    << a.id << " " << a.label << " beside " << b.id << " " << b.label;
            }
        }
    }
}

class DialogLayout : public ::testing::TestWithParam<ULONG> {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        // The options window in the largest font is taller than 768 lines.
        headlessSetDisplaySize(1280, 1024);
        context = makeClientContext();
        context->sharedPort = CreateMsgPort();
        ASSERT_NE(context->sharedPort, nullptr);
        openDialogFont(&context->dialogFont, "topaz.font", GetParam());
        ASSERT_NE(context->dialogFont.font, nullptr);
        initDialogWindow(&context->statusWindow);
        initDialogWindow(&context->information.dialog);
        initDialogWindow(&context->connectionWindow.dialog);
        initOptionsWindow(&context->options);
        context->protocolEdit = context->protocol;
        context->viewerEdit = context->viewer;
        std::strcpy(context->host, "example-host");
        std::strcpy(context->desktopName, "example desktop");
        serialisePixelFormat(PixelFormat{32, 24, 0, 1, 255, 255, 255, 16, 8, 0}, context->serverFormat);
        socket.port = 65535;
        std::strcpy(socket.peerText, kWidestPeer);
        context->connection = &socket;
    }
    void TearDown() override {
        closeOptionsWindow(&context->options);
        closeConnectionWindow(&context->connectionWindow);
        closeStatusWindow(&context->statusWindow);
        closeInformationWindow(&context->information);
        closeDialogFont(&context->dialogFont);
        while (Message *message = GetMsg(context->sharedPort)) ReplyMsg(message);
        DeleteMsgPort(context->sharedPort);
        host().pumpEvents();
        headlessSetDisplaySize(1024, 768);
        setHostForTesting(nullptr);
    }

    std::unique_ptr<ClientContext> context;
    SocketRecord socket{};
};

TEST_P(DialogLayout, ConnectionWindow) {
    ASSERT_TRUE(showConnectionWindow(context.get(), &context->viewer));
    expectLaidOut(context->connectionWindow.dialog.window, "connection");
}

// The row a user name takes, with a name as long as the field holds.
TEST_P(DialogLayout, ConnectionWindowWithItsUserField) {
    std::memset(context->protocol.user, 'W', kUserCapacity - 1);
    context->protocol.user[kUserCapacity - 1] = '\0';
    ASSERT_TRUE(showConnectionWindow(context.get(), &context->viewer));
    Window *window = context->connectionWindow.dialog.window;
    expectLaidOut(window, "connection with user");
    bool userShown = false;
    for (Gadget *gadget = window->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget)
        userShown |= gadget->GadgetID == 6 && gadget->Width > 0;
    EXPECT_TRUE(userShown);
}

TEST_P(DialogLayout, EveryOptionsPage) {
    ASSERT_TRUE(showOptionsWindow(context.get(), &context->protocolEdit, &context->viewerEdit));
    for (LONG page = 0; page < kOptionsPageCount; ++page) {
        showPage(&context->options, page);
        expectLaidOut(context->options.dialog.window, "options page " + std::to_string(page));
    }
}

TEST_P(DialogLayout, InformationAndStatusWindows) {
    ASSERT_TRUE(showInformationWindow(context.get()));
    Window *information = context->information.dialog.window;
    expectLaidOut(information, "information");
    // The widest address a field shows, whole.
    for (Gadget *gadget = information->FirstGadget; gadget != nullptr; gadget = gadget->NextGadget) {
        GadToolsData *data = gadToolsData(gadget);
        if (data == nullptr || gadget->GadgetID != 1 || data->text == nullptr) continue;
        EXPECT_STREQ(data->text, kWidestPeer);
        EXPECT_LE(textWidth(information, fontOf(data, nullptr), data->text) + 2 * kTextMargin, gadget->Width);
    }
    ASSERT_TRUE(showStatusWindow(context.get()));
    expectLaidOut(context->statusWindow.window, "status");
}

INSTANTIATE_TEST_SUITE_P(FontSizes, DialogLayout, ::testing::Values(8u, 13u, 20u));

}  // namespace
