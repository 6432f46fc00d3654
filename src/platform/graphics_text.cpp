#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "diskfont_faces.h"
#include "exec.h"
#include "graphics_clip.h"
#include "graphics_text_private.h"

namespace {

TTF_Font *faceOf(const RastPort *rastPort) {
    if (rastPort == nullptr || rastPort->Font == nullptr || rastPort->Font->tf_Host == nullptr) return nullptr;
    return rastPort->Font->tf_Host->face;
}

void putPen(BitMap *bitMap, LONG x, LONG y, ULONG pen) {
    if (isTrueColour(bitMap)) {
        trueColourRow(bitMap, y)[x] = penColour(bitMap, pen);
    } else {
        pixelRow(bitMap, y)[x] = static_cast<UBYTE>(pen);
    }
}

}  // namespace

TextFont *OpenFont(const TextAttr *textAttr) { return openFontFace(textAttr); }

void CloseFont(TextFont *textFont) {
    if (textFont == nullptr) return;
    if (textFont->tf_Host != nullptr) {
        if (textFont->tf_Host->face != nullptr && TTF_WasInit() != 0) TTF_CloseFont(textFont->tf_Host->face);
        FreeVec(textFont->tf_Host);
    }
    FreeVec(textFont->tf_Message.ln_Name);
    FreeVec(textFont);
}

void SetFont(RastPort *rastPort, TextFont *textFont) {
    if (rastPort != nullptr) rastPort->Font = textFont;
}

WORD TextLength(RastPort *rastPort, CONST_STRPTR string, ULONG count) {
    TTF_Font *face = faceOf(rastPort);
    if (face == nullptr || string == nullptr || count == 0) return 0;
    // The text is ISO 8859-1, which is what SDL_ttf's plain "Text" calls take.
    std::string text(string, std::min<size_t>(count, std::strlen(string)));
    int width = 0;
    if (TTF_SizeText(face, text.c_str(), &width, nullptr) != 0) return 0;
    return static_cast<WORD>(std::min(width, 0x7FFF));
}

LONG Text(RastPort *rastPort, CONST_STRPTR string, ULONG count) {
    TTF_Font *face = faceOf(rastPort);
    if (face == nullptr || string == nullptr || count == 0) return 0;
    std::string text(string, std::min<size_t>(count, std::strlen(string)));
    if (text.empty()) return 0;
    const WORD width = TextLength(rastPort, string, count);
    BitMap *bitMap = drawableBitMap(rastPort);
    const LONG left = rastPort->cp_x;
    const LONG top = rastPort->cp_y - rastPort->Font->tf_Baseline;
    rastPort->cp_x = static_cast<WORD>(std::min<LONG>(rastPort->cp_x + width, 0x7FFF));
    if (bitMap == nullptr) return 0;

    const SDL_Color ink{255, 255, 255, 255};
    SDL_Surface *glyphs = TTF_RenderText_Solid(face, text.c_str(), ink);
    if (glyphs == nullptr) return 0;
    ClippedBox box;
    if (clipToBitMap(bitMap, left, top, glyphs->w, glyphs->h, &box)) {
        SDL_LockSurface(glyphs);
        // A solid rendering is colour-mapped: index 0 is the background.
        for (LONG row = 0; row < box.height; ++row) {
            const auto *source = static_cast<const uint8_t *>(glyphs->pixels) +
                                 static_cast<size_t>(row + box.skipY) * glyphs->pitch + box.skipX;
            for (LONG column = 0; column < box.width; ++column) {
                if (source[column] != 0) {
                    putPen(bitMap, box.x + column, box.y + row, rastPort->FgPen);
                } else if (rastPort->DrawMode == JAM2) {
                    putPen(bitMap, box.x + column, box.y + row, rastPort->BgPen);
                }
            }
        }
        SDL_UnlockSurface(glyphs);
        markDamage(bitMap, box);
    }
    SDL_FreeSurface(glyphs);
    return 0;
}

void SetBPen(RastPort *rastPort, ULONG pen) {
    if (rastPort != nullptr) rastPort->BgPen = static_cast<UBYTE>(pen);
}

void SetDrMd(RastPort *rastPort, ULONG drawMode) {
    if (rastPort != nullptr) rastPort->DrawMode = static_cast<UBYTE>(drawMode);
}

void Move(RastPort *rastPort, LONG x, LONG y) {
    if (rastPort == nullptr) return;
    rastPort->cp_x = static_cast<WORD>(x);
    rastPort->cp_y = static_cast<WORD>(y);
}
