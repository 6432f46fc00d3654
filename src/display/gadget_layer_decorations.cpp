// The frames, filled areas and group titles drawn around a dialog's gadgets.
#include "display/gadget_layer.h"
#include "base/resources.h"

namespace {

// The screen's first three pens: background, shadow and shine.
constexpr UBYTE kBackgroundPen = 0;
constexpr UBYTE kShadowPen = 1;
constexpr UBYTE kShinePen = 2;

constexpr LONG kTitleIndent = 10;
constexpr UWORD kCheckerboard[2] = {0xAAAA, 0x5555};

void bevel(RastPort *rp, APTR visualInfo, LONG x, LONG y, LONG w, LONG h, bool recessed) {
    const TagItem tags[] = {{GT_VisualInfo, reinterpret_cast<uintptr_t>(visualInfo)},
                            {recessed ? GTBB_Recessed : TAG_IGNORE, TRUE},
                            {TAG_DONE, 0}};
    DrawBevelBoxA(rp, x, y, w, h, tags);
}

void fill(RastPort *rp, UBYTE pen, LONG x0, LONG y0, LONG x1, LONG y1) {
    SetAPen(rp, pen);
    RectFill(rp, x0, y0, x1, y1);
}

LONG fontHeight(const LabelRecord *label, const Window *window) {
    if (label->textAttr != nullptr) return label->textAttr->ta_YSize;
    const Screen *screen = window->WScreen;
    return screen != nullptr && screen->Font != nullptr ? screen->Font->ta_YSize : 0;
}

// The title sits on the groove's top line: the line is cleared behind it
// first, then it is printed with a shadow.
void groupTitle(Window *window, const LabelRecord *label, LONG tx, LONG ty) {
    CONST_STRPTR text = getString(static_cast<LONG>(label->catalogId), label->text);
    if (text == nullptr) return;
    const LONG y0 = ty - fontHeight(label, window) / 2 + 1;
    struct Pass {
        UBYTE front, back, mode;
        LONG dx, dy;
    };
    constexpr Pass kPasses[] = {
        {kBackgroundPen, kBackgroundPen, JAM2, 5, 1},
        {kBackgroundPen, kBackgroundPen, JAM2, 0, 0},
        {kShadowPen, kBackgroundPen, JAM2, 3, 1},
        {kShinePen, kBackgroundPen, JAM1, 1, 0},
    };
    for (const Pass &pass : kPasses) {
        IntuiText it{};
        it.FrontPen = pass.front;
        it.BackPen = pass.back;
        it.DrawMode = pass.mode;
        it.ITextFont = label->textAttr;
        it.IText = text;
        PrintIText(window->RPort, &it, tx + pass.dx, y0 + pass.dy);
    }
}

}  // namespace

void drawDecorations(Window *window, APTR visualInfo, DecorationDescriptor *table) {
    if (window == nullptr || table == nullptr) return;
    RastPort *rp = window->RPort;
    for (const DecorationDescriptor *d = table; d->kind != kEndOfTable; ++d) {
        const LONG x = window->BorderLeft + d->left;
        const LONG y = window->BorderTop + d->top;
        const LONG w = d->width;
        const LONG h = d->height;
        switch (d->kind) {
        case kDecorationRaised: bevel(rp, visualInfo, x + 1, y + 1, w - 2, h - 2, false); break;
        case kDecorationRecessed: bevel(rp, visualInfo, x, y, w, h, true); break;
        case kDecorationGroove:
            bevel(rp, visualInfo, x, y, w, h, true);
            bevel(rp, visualInfo, x + 1, y + 1, w - 2, h - 2, false);
            if (d->title != nullptr) groupTitle(window, d->title, x + kTitleIndent, y);
            break;
        case kDecorationFilledRaised:
            fill(rp, kBackgroundPen, x + 2, y + 1, x + w - 3, y + h - 2);
            bevel(rp, visualInfo, x, y, w, h, false);
            break;
        case kDecorationFilled: fill(rp, kBackgroundPen, x, y, x + w - 1, y + h - 1); break;
        case kDecorationPattern:
            SetAfPt(rp, kCheckerboard, 1);
            SetBPen(rp, kBackgroundPen);
            SetDrMd(rp, JAM2);
            fill(rp, kShinePen, x, y, x + w - 1, y + h - 1);
            SetAfPt(rp, nullptr, 0);
            break;
        default: break;
        }
    }
}
