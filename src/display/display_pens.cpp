#include "display/display_pens.h"

#include "display/display.h"
#include "platform/graphics.h"
#include "platform/intuition.h"
#include "render/render.h"

namespace {

constexpr LONG kNoPen = -1;

ColorMap *screenColours(const Display *display) {
    if (display->window == nullptr || display->window->WScreen == nullptr) return nullptr;
    return display->window->WScreen->ViewPort.ColorMap;
}

// 8-bit components become the left-justified 32-bit fractions the colour map takes.
constexpr ULONG widen(ULONG component) { return (component & 0xFF) * 0x01010101UL; }

}  // namespace

void releaseDisplayPens(Display *display) {
    ColorMap *colours = screenColours(display);
    for (LONG &pen : display->penTable) {
        if (pen != kNoPen && colours != nullptr) ReleasePen(colours, static_cast<ULONG>(pen));
        pen = kNoPen;
    }
    display->pensLoaded = 0;
}

void loadDisplayPens(Display *display) {
    releaseDisplayPens(display);
    ColorMap *colours = screenColours(display);
    if (display->trueColour != 0 || display->renderMode == kRenderOverlay || colours == nullptr) return;
    display->pensLoaded = 1;
    const Framebuffer &framebuffer = display->framebuffer;
    const ULONG count = framebuffer.colourCount < 256 ? framebuffer.colourCount : 256;
    const TagItem tags[] = {{OBP_Precision, static_cast<uintptr_t>(static_cast<intptr_t>(PRECISION_EXACT))},
                            {TAG_DONE, 0}};
    bool complete = true;
    for (ULONG i = 0; i < count; ++i) {
        const ULONG colour = framebuffer.colourTable[i];
        display->penTable[i] = ObtainBestPenA(colours, widen(colour >> 16), widen(colour >> 8), widen(colour), tags);
        if (display->penTable[i] == kNoPen) complete = false;
    }
    if (!complete) releaseDisplayPens(display);
}
