// IntuiTexts and images: what gadgets and requesters print and show.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "boopsi.h"
#include "intuition_private.h"

namespace {

struct FontCache {
    struct Entry {
        std::string name;
        UWORD size;
        UBYTE style;
        TextFont *font;
    };
    std::vector<Entry> entries;
    ~FontCache() {
        for (Entry &entry : entries) CloseFont(entry.font);
    }
};

FontCache &fontCache() {
    static FontCache cache;
    return cache;
}

// Where a text is printed, in the font it asks for (else the rastport's).
TextFont *fontFor(RastPort *rastPort, const IntuiText *text) {
    if (text->ITextFont == nullptr) return rastPort != nullptr ? rastPort->Font : nullptr;
    TextFont *font = sharedFont(text->ITextFont);
    return font != nullptr ? font : (rastPort != nullptr ? rastPort->Font : nullptr);
}

}  // namespace

TextFont *sharedFont(const TextAttr *textAttr) {
    if (textAttr == nullptr || textAttr->ta_Name == nullptr) return nullptr;
    for (const FontCache::Entry &entry : fontCache().entries) {
        if (entry.name == textAttr->ta_Name && entry.size == textAttr->ta_YSize && entry.style == textAttr->ta_Style) {
            return entry.font;
        }
    }
    TextFont *font = OpenFont(textAttr);
    if (font != nullptr) {
        fontCache().entries.push_back({textAttr->ta_Name, textAttr->ta_YSize, textAttr->ta_Style, font});
    }
    return font;
}

LONG IntuiTextLength(const IntuiText *iText) {
    if (iText == nullptr || iText->IText == nullptr) return 0;
    RastPort measure;
    InitRastPort(&measure);
    TextFont *font = iText->ITextFont != nullptr ? sharedFont(iText->ITextFont) : nullptr;
    if (font == nullptr) font = desktopScreen() != nullptr ? desktopScreen()->font : nullptr;
    SetFont(&measure, font);
    return TextLength(&measure, iText->IText, static_cast<ULONG>(std::strlen(iText->IText)));
}

void PrintIText(RastPort *rastPort, const IntuiText *iText, LONG left, LONG top) {
    if (rastPort == nullptr) return;
    const RastPort saved = *rastPort;
    for (const IntuiText *text = iText; text != nullptr; text = text->NextText) {
        if (text->IText == nullptr) continue;
        TextFont *font = fontFor(rastPort, text);
        if (font == nullptr) continue;
        SetFont(rastPort, font);
        SetAPen(rastPort, text->FrontPen);
        SetBPen(rastPort, text->BackPen);
        SetDrMd(rastPort, text->DrawMode);
        Move(rastPort, left + text->LeftEdge, top + text->TopEdge + font->tf_Baseline);
        (void)Text(rastPort, text->IText, static_cast<ULONG>(std::strlen(text->IText)));
    }
    *rastPort = saved;
}

void DrawImageState(RastPort *rastPort, Image *image, LONG left, LONG top, ULONG state, DrawInfo *drawInfo) {
    for (; rastPort != nullptr && image != nullptr; image = image->NextImage) {
        if (image->Depth == CUSTOMIMAGEDEPTH) {
            impDraw draw{IM_DRAW, rastPort, {static_cast<WORD>(left), static_cast<WORD>(top)}, state, drawInfo, {0, 0}};
            (void)DoMethodA(reinterpret_cast<Object *>(image), reinterpret_cast<Msg>(&draw));
            return;  // an object is not part of a chain
        }
        if (image->Width <= 0 || image->Height <= 0) continue;
        const size_t wordsPerRow = (static_cast<size_t>(image->Width) + 15) / 16;
        const size_t planeWords = wordsPerRow * static_cast<size_t>(image->Height);
        std::vector<UBYTE> pens(static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height));
        for (WORD y = 0; y < image->Height; ++y) {
            for (WORD x = 0; x < image->Width; ++x) {
                UBYTE pen = 0;
                int dataPlane = 0;
                for (int plane = 0; plane < 8; ++plane) {
                    const UBYTE bit = static_cast<UBYTE>(1U << plane);
                    if ((image->PlanePick & bit) && dataPlane < image->Depth && image->ImageData != nullptr) {
                        const UWORD word =
                            image->ImageData[static_cast<size_t>(dataPlane) * planeWords +
                                             static_cast<size_t>(y) * wordsPerRow + static_cast<size_t>(x) / 16];
                        if (word & (0x8000U >> (x % 16))) pen |= bit;
                        ++dataPlane;
                    } else if (!(image->PlanePick & bit) && (image->PlaneOnOff & bit)) {
                        pen |= bit;
                    }
                }
                pens[static_cast<size_t>(y) * static_cast<size_t>(image->Width) + static_cast<size_t>(x)] = pen;
            }
        }
        const LONG x0 = left + image->LeftEdge, y0 = top + image->TopEdge;
        if (x0 + image->Width <= 0 || y0 + image->Height <= 0) continue;
        // WriteChunkyPixels takes unsigned corners: cut what lies left of or above the bitmap.
        const LONG skipX = std::max<LONG>(0, -x0), skipY = std::max<LONG>(0, -y0);
        WriteChunkyPixels(
            rastPort, static_cast<ULONG>(x0 + skipX), static_cast<ULONG>(y0 + skipY),
            static_cast<ULONG>(x0 + image->Width - 1), static_cast<ULONG>(y0 + image->Height - 1),
            pens.data() + static_cast<size_t>(skipY) * static_cast<size_t>(image->Width) + static_cast<size_t>(skipX),
            image->Width);
    }
}

void DrawImage(RastPort *rastPort, Image *image, LONG left, LONG top) {
    DrawImageState(rastPort, image, left, top, IDS_NORMAL, nullptr);
}
