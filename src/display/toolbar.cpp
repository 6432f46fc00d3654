// The toolbar: its descriptor table, its pens on colour-mapped screens, and
// the strip drawn behind its buttons.
#include "display/toolbar.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "display/gadget_layer.h"
#include "display/toolbar_classes.h"
#include "display/toolbar_pictures.h"
#include "base/resources.h"

namespace {

constexpr WORD kButtonTop = 2;
constexpr WORD kButtonSide = 28;
// Room around the buttons inside the strip's frame.
constexpr LONG kVerticalMargin = 4;
constexpr LONG kHorizontalMargin = 8;

struct PictureTags {
    TagItem items[3];
};

PictureTags pictureTags(LONG picture) {
    return {{{TBIA_Image, reinterpret_cast<uintptr_t>(toolbarPicture(picture))},
             {TBIA_ColourTable, reinterpret_cast<uintptr_t>(toolbarColourTable.data())},
             {TAG_DONE, 0}}};
}

const std::array<PictureTags, kToolbarPictureCount> kPictureTags{{
    pictureTags(kPictureOptions),
    pictureTags(kPictureInformation),
    pictureTags(kPictureFullScreen),
    pictureTags(kPictureRefresh),
    pictureTags(kPictureFileTransfer),
    pictureTags(kPictureReconnect),
    pictureTags(kPictureIconify),
    pictureTags(kPictureExit),
    pictureTags(kPictureAbout),
}};

GadgetDescriptor button(UWORD id, LONG picture, WORD left, ULONG helpId, CONST_STRPTR help) {
    return {kProgramClassKind, id, kPictureTags[picture].items, left, kButtonTop, kButtonSide, kButtonSide,
            0, 0, 0, 0, &toolbarClassTable[0], helpId, help, nullptr};
}

// In their order on the strip; the wider gap keeps Exit apart. Each opening
// lays out a copy of its own (the display's toolbarLayout).
const GadgetDescriptor kToolbarTable[] = {
    button(0, kPictureOptions, 4, 7, "Options"),
    button(1, kPictureInformation, 33, 8, "Information"),
    button(2, kPictureFullScreen, 64, 9, "Switch to full screen or window"),
    button(3, kPictureRefresh, 93, 10, "Refresh display"),
    button(5, kPictureFileTransfer, 124, 11, "File transfer"),
    button(4, kPictureReconnect, 153, 12, "Reconnect"),
    button(7, kPictureIconify, 184, 13, "Iconify"),
    button(6, kPictureExit, 220, 14, "Exit"),
    button(8, kPictureAbout, 251, 15, "About"),
    {kEndOfTable},
};

// The action code of each gadget ID: options 7, information 8, full screen
// or window 3, refresh 1, reconnect 9, file transfer 10, exit 13, iconify 2,
// about 12.
constexpr std::array<LONG, 9> kActionOfGadget{{7, 8, 3, 1, 9, 10, 13, 2, 12}};

constexpr ULONG kNoPen = static_cast<ULONG>(-1);

// The component widened to the 32-bit fraction pens are asked for with.
ULONG widen(ULONG colour, int shift) { return ((colour >> shift) & 0xFF) * 0x01010101UL; }

bool obtainPens(Display *display) {
    auto *block = static_cast<ULONG *>(allocClear((1 + kToolbarColourCount) * sizeof(ULONG)));
    if (block == nullptr) return false;
    block[0] = kToolbarColourCount;
    std::fill(block + 1, block + 1 + kToolbarColourCount, kNoPen);
    display->toolbarPens = block;
    ColorMap *colours = display->window->WScreen->ViewPort.ColorMap;
    const TagItem tags[] = {{OBP_Precision, static_cast<uintptr_t>(PRECISION_ICON)}, {TAG_DONE, 0}};
    for (ULONG i = 0; i < kToolbarColourCount; ++i) {
        const ULONG colour = toolbarColourTable[i];
        const LONG pen = ObtainBestPenA(colours, widen(colour, 16), widen(colour, 8), widen(colour, 0), tags);
        if (pen < 0) return false;  // the caller releases what was obtained
        block[1 + i] = static_cast<ULONG>(pen);
    }
    return true;
}

void releasePens(Display *display) {
    ULONG *block = display->toolbarPens;
    if (block == nullptr) return;
    ColorMap *colours = display->window != nullptr ? display->window->WScreen->ViewPort.ColorMap : nullptr;
    for (ULONG i = 1; i <= block[0]; ++i) {
        if (block[i] != kNoPen && colours != nullptr) ReleasePen(colours, block[i]);
    }
    freeMemory(block);
    display->toolbarPens = nullptr;
}

}  // namespace

LONG toolbarHeight() {
    LONG top = kToolbarTable[0].designTop, bottom = top;
    for (const GadgetDescriptor *d = kToolbarTable; d->kind != kEndOfTable; ++d) {
        top = std::min<LONG>(top, d->designTop);
        bottom = std::max<LONG>(bottom, d->designTop + d->designHeight);
    }
    return bottom - top + kVerticalMargin;
}

LONG toolbarWidth() {
    LONG left = kToolbarTable[0].designLeft, right = left;
    for (const GadgetDescriptor *d = kToolbarTable; d->kind != kEndOfTable; ++d) {
        left = std::min<LONG>(left, d->designLeft);
        right = std::max<LONG>(right, d->designLeft + d->designWidth);
    }
    return right - left + kHorizontalMargin;
}

bool createToolbar(Display *display) {
    freeToolbar(display);
    if (display->window == nullptr) return false;
    if (display->trueColour == 0 && !obtainPens(display)) {
        freeToolbar(display);
        return false;
    }
    display->toolbarLayout = static_cast<GadgetDescriptor *>(allocClear(sizeof kToolbarTable));
    if (display->toolbarLayout == nullptr) {
        freeToolbar(display);
        return false;
    }
    std::copy(std::begin(kToolbarTable), std::end(kToolbarTable), display->toolbarLayout);
    prepareBoxes(display->toolbarLayout, nullptr, true);
    const ULONG *pens = display->toolbarPens != nullptr ? display->toolbarPens + 1 : nullptr;
    display->toolbarGadgets = createGadgets(display->window, display->visualInfo, pens, display->toolbarLayout);
    if (display->toolbarGadgets == nullptr) {
        freeToolbar(display);
        return false;
    }
    return true;
}

void freeToolbar(Display *display) {
    hideToolbar(display);
    freeGadgets(display->toolbarGadgets);
    display->toolbarGadgets = nullptr;
    // The gadgets' list points into it: it goes after them.
    freeMemory(display->toolbarLayout);
    display->toolbarLayout = nullptr;
    releasePens(display);
}

void showToolbar(Display *display) {
    if (display->toolbarGadgets != nullptr) addGadgets(display->window, display->toolbarGadgets);
}

void hideToolbar(Display *display) {
    if (display->toolbarGadgets != nullptr) removeGadgets(display->window, display->toolbarGadgets);
}

void drawToolbar(Display *display) {
    Window *window = display->window;
    if (display->toolbar == 0 || display->toolbarGadgets == nullptr || window == nullptr) return;
    RastPort *rp = window->RPort;
    const LONG bl = window->BorderLeft, bt = window->BorderTop, br = window->BorderRight;
    const LONG h = toolbarHeight();
    SetAPen(rp, 0);
    RectFill(rp, bl, bt, window->Width - br - 1, bt + h - 1);
    const TagItem frame[] = {{GT_VisualInfo, reinterpret_cast<uintptr_t>(display->visualInfo)},
                             {GTBB_FrameType, BBFT_BUTTON},
                             {TAG_DONE, 0}};
    DrawBevelBoxA(rp, bl, bt, window->Width - bl - br, h, frame);
    RefreshGList(display->toolbarGadgets->first, window, nullptr, static_cast<LONG>(display->toolbarGadgets->count));
}

LONG toolbarAction(const IntuiMessage *message) {
    if (message == nullptr || message->Class != IDCMP_GADGETUP || message->IAddress == nullptr) return 0;
    const UWORD id = static_cast<const Gadget *>(message->IAddress)->GadgetID;
    return id < kActionOfGadget.size() ? kActionOfGadget[id] : 0;
}
