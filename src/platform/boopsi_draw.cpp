// Frames and boxes the system's gadgets and images are drawn with.
#include "boopsi_private.h"
#include "intuition_private.h"

// The DrawInfo's pen is used only if the index lies inside its table; a missing DrawInfo or a
// short table falls back to the fixed pens, with shadow for whatever is not listed.
UWORD drawPen(const DrawInfo *drawInfo, UWORD which) {
    if (drawInfo != nullptr && drawInfo->dri_Pens != nullptr && which < drawInfo->dri_NumPens) {
        return drawInfo->dri_Pens[which];
    }
    switch (which) {
        case SHINEPEN:
        case HIGHLIGHTTEXTPEN: return kPenShine;
        case FILLPEN: return kPenFill;
        case DETAILPEN:
        case BACKGROUNDPEN: return kPenBackground;
        default: return kPenShadow;
    }
}

void fillBox(RastPort *rastPort, ULONG pen, LONG left, LONG top, LONG width, LONG height) {
    if (rastPort == nullptr || width <= 0 || height <= 0) return;
    const UBYTE savedPen = rastPort->FgPen;
    const UWORD *savedPattern = rastPort->AreaPtrn;
    // A leftover area pattern would show through the fill, so it is removed for a solid box and
    // put back afterwards with the pen.
    rastPort->AreaPtrn = nullptr;
    SetAPen(rastPort, pen);
    // RectFill includes both corners, hence the -1: left 10 and width 5 fill columns 10 to 14.
    RectFill(rastPort, left, top, left + width - 1, top + height - 1);
    rastPort->FgPen = savedPen;
    rastPort->AreaPtrn = savedPattern;
}

void drawBevel(RastPort *rastPort, LONG left, LONG top, LONG width, LONG height, bool recessed,
               const DrawInfo *drawInfo) {
    if (width <= 0 || height <= 0) return;
    const UWORD light = drawPen(drawInfo, recessed ? SHADOWPEN : SHINEPEN);
    const UWORD dark = drawPen(drawInfo, recessed ? SHINEPEN : SHADOWPEN);
    fillBox(rastPort, light, left, top, width, 1);
    fillBox(rastPort, light, left, top, 1, height);
    // The dark edges start one pixel in, leaving the top right and bottom left corners light.
    fillBox(rastPort, dark, left + 1, top + height - 1, width - 1, 1);
    fillBox(rastPort, dark, left + width - 1, top + 1, 1, height - 1);
}
