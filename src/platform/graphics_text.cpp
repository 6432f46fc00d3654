#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "diskfont_faces.h"
#include "exec.h"
#include "font_files.h"
#include "graphics_clip.h"
#include "graphics_text_private.h"

namespace {

// Enough for every title, label and field of the windows on show.
constexpr size_t kRememberedLines = 64;

TextFontHost *hostOf(const RastPort *rastPort) {
    if (rastPort == nullptr || rastPort->Font == nullptr || rastPort->Font->tf_Host == nullptr) return nullptr;
    return rastPort->Font->tf_Host->face != nullptr ? rastPort->Font->tf_Host : nullptr;
}

// Colour-mapped bitmaps show two-level glyphs, true colour anti-aliased ones.
bool smoothOn(const BitMap *bitMap) { return bitMap == nullptr || isTrueColour(bitMap); }

TTF_Font *faceFor(TextFontHost *host, bool smooth) {
    if (smooth) return host->face;
    if (!host->crispTried) {
        host->crispTried = true;
        const HeldFace *crisp = holdFace(host->file, host->faceSize, host->style, TTF_HINTING_MONO);
        host->crispFace = crisp != nullptr ? crisp->face : nullptr;
    }
    return host->crispFace != nullptr ? host->crispFace : host->face;
}

// The face's own two-level rendering keeps stems whole; thresholding an
// anti-aliased one would not.
bool renderLine(TTF_Font *face, const std::string &text, bool smooth, RenderedLine *line) {
    const SDL_Color ink{255, 255, 255, 255};
    SDL_Surface *glyphs = smooth ? TTF_RenderText_Blended(face, text.c_str(), ink)
                                 : TTF_RenderText_Solid(face, text.c_str(), ink);
    if (glyphs == nullptr) return false;
    line->text = text;
    line->smooth = smooth;
    line->width = glyphs->w;
    line->height = glyphs->h;
    line->coverage.assign(static_cast<size_t>(glyphs->w) * static_cast<size_t>(glyphs->h), 0);
    SDL_LockSurface(glyphs);
    const SDL_PixelFormat *format = glyphs->format;
    for (int y = 0; y < glyphs->h; ++y) {
        const auto *row = static_cast<const uint8_t *>(glyphs->pixels) + static_cast<size_t>(y) * glyphs->pitch;
        uint8_t *out = line->coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(glyphs->w);
        if (format->BytesPerPixel == 4) {
            const auto *pixels = reinterpret_cast<const uint32_t *>(row);
            for (int x = 0; x < glyphs->w; ++x) out[x] = static_cast<uint8_t>((pixels[x] & format->Amask) >> format->Ashift);
        } else {
            // A solid rendering is colour-mapped: index 0 is the background.
            for (int x = 0; x < glyphs->w; ++x) out[x] = row[x] != 0 ? 255 : 0;
        }
    }
    SDL_UnlockSurface(glyphs);
    SDL_FreeSurface(glyphs);
    return true;
}

const RenderedLine *renderedLine(TextFontHost *host, const std::string &text, bool smooth) {
    for (const RenderedLine &line : host->lines) {
        if (line.smooth == smooth && line.text == text) return &line;
    }
    RenderedLine line;
    if (!renderLine(faceFor(host, smooth), text, smooth, &line)) return nullptr;
    if (host->lines.size() >= kRememberedLines) host->lines.erase(host->lines.begin());
    host->lines.push_back(std::move(line));
    return &host->lines.back();
}

ULONG blend(ULONG under, ULONG ink, unsigned coverage) {
    ULONG result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF, b = (ink >> shift) & 0xFF;
        result |= static_cast<ULONG>((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
    }
    return result;
}

// The edges are mixed with the B pen, also with JAM1, and not with what is
// under them: a label drawn again at every refresh stays as it was, where
// mixing with the pixels below would darken its edges each time. Who draws
// JAM1 text on another colour sets the B pen to it.
void drawTrueColour(BitMap *bitMap, const RastPort *rastPort, const RenderedLine &line, const ClippedBox &box) {
    const ULONG ink = penColour(bitMap, rastPort->FgPen);
    const ULONG paper = penColour(bitMap, rastPort->BgPen);
    const bool opaque = rastPort->DrawMode == JAM2;
    for (LONG row = 0; row < box.height; ++row) {
        const uint8_t *coverage =
            line.coverage.data() + static_cast<size_t>(row + box.skipY) * line.width + static_cast<size_t>(box.skipX);
        ULONG *out = trueColourRow(bitMap, box.y + row) + box.x;
        for (LONG column = 0; column < box.width; ++column) {
            const unsigned a = coverage[column];
            if (a == 0 && !opaque) continue;
            out[column] = a == 255 ? ink : blend(paper, ink, a);
        }
    }
}

void drawColourMapped(BitMap *bitMap, const RastPort *rastPort, const RenderedLine &line, const ClippedBox &box) {
    const auto ink = static_cast<UBYTE>(rastPort->FgPen), paper = static_cast<UBYTE>(rastPort->BgPen);
    const bool opaque = rastPort->DrawMode == JAM2;
    for (LONG row = 0; row < box.height; ++row) {
        const uint8_t *coverage =
            line.coverage.data() + static_cast<size_t>(row + box.skipY) * line.width + static_cast<size_t>(box.skipX);
        UBYTE *out = pixelRow(bitMap, box.y + row) + box.x;
        for (LONG column = 0; column < box.width; ++column) {
            if (coverage[column] >= 128) {
                out[column] = ink;
            } else if (opaque) {
                out[column] = paper;
            }
        }
    }
}

}  // namespace

TextFont *OpenFont(const TextAttr *textAttr) { return openFontFace(textAttr, AskedHeight::shownOrAmigaSize); }

void CloseFont(TextFont *textFont) {
    if (textFont == nullptr) return;
    if (textFont->tf_Host != nullptr) {
        if (TTF_WasInit() != 0) {
            releaseFace(textFont->tf_Host->face);
            releaseFace(textFont->tf_Host->crispFace);
        }
        delete textFont->tf_Host;
    }
    FreeVec(textFont->tf_Message.ln_Name);
    FreeVec(textFont);
}

void SetFont(RastPort *rastPort, TextFont *textFont) {
    if (rastPort != nullptr) rastPort->Font = textFont;
}

WORD TextLength(RastPort *rastPort, CONST_STRPTR string, ULONG count) {
    TextFontHost *host = hostOf(rastPort);
    if (host == nullptr || string == nullptr || count == 0) return 0;
    // The text is ISO 8859-1, which is what SDL_ttf's plain "Text" calls take.
    std::string text(string, std::min<size_t>(count, std::strlen(string)));
    // Measured with the face it will be drawn with: the two hintings give
    // letters slightly different widths.
    int width = 0;
    if (TTF_SizeText(faceFor(host, smoothOn(drawableBitMap(rastPort))), text.c_str(), &width, nullptr) != 0) return 0;
    return static_cast<WORD>(std::min(width, 0x7FFF));
}

LONG Text(RastPort *rastPort, CONST_STRPTR string, ULONG count) {
    TextFontHost *host = hostOf(rastPort);
    if (host == nullptr || string == nullptr || count == 0) return 0;
    std::string text(string, std::min<size_t>(count, std::strlen(string)));
    if (text.empty()) return 0;
    const WORD width = TextLength(rastPort, string, count);
    BitMap *bitMap = drawableBitMap(rastPort);
    const LONG left = rastPort->cp_x;
    const LONG top = rastPort->cp_y - rastPort->Font->tf_Baseline;
    rastPort->cp_x = static_cast<WORD>(std::min<LONG>(rastPort->cp_x + width, 0x7FFF));
    if (bitMap == nullptr) return 0;

    const bool smooth = smoothOn(bitMap);
    const RenderedLine *line = renderedLine(host, text, smooth);
    ClippedBox box;
    if (line == nullptr || !clipToBitMap(bitMap, left, top, line->width, line->height, &box)) return 0;
    if (smooth) {
        drawTrueColour(bitMap, rastPort, *line, box);
    } else {
        drawColourMapped(bitMap, rastPort, *line, box);
    }
    markDamage(bitMap, box);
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
