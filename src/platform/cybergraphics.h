// cybergraphics: pixel arrays written into a rastport in colour, and what a
// bitmap is made of.
//
// Pixel formats name values, not byte sequences: RECTFMT_ARGB is a run of
// native 32-bit words 0xAARRGGBB (the alpha byte is ignored), RECTFMT_RGB16 a
// run of native 16-bit words of 5 bits red, 6 green and 5 blue (widened to 8
// bits each by zeros below), and a true-colour bitmap reports PIXFMT_ARGB32
// for its native 0x00RRGGBB words.
//
// The colour calls draw only into true-colour bitmaps; on a colour-mapped one
// they write nothing and return 0, except WritePixelArray of RECTFMT_LUT8,
// which writes the bytes as pens. All of them clip to the bitmap.
#pragma once

#include "graphics.h"

constexpr ULONG CYBRMATTR_XMOD = 0x80000001UL;
constexpr ULONG CYBRMATTR_BPPIX = 0x80000002UL;
constexpr ULONG CYBRMATTR_PIXFMT = 0x80000004UL;
constexpr ULONG CYBRMATTR_WIDTH = 0x80000005UL;
constexpr ULONG CYBRMATTR_HEIGHT = 0x80000006UL;
constexpr ULONG CYBRMATTR_DEPTH = 0x80000007UL;
constexpr ULONG CYBRMATTR_ISCYBERGFX = 0x80000008UL;
constexpr ULONG CYBRMATTR_ISLINEARMEM = 0x80000009UL;

constexpr ULONG PIXFMT_LUT8 = 0;
constexpr ULONG PIXFMT_ARGB32 = 11;

constexpr UBYTE RECTFMT_ARGB = 2;
constexpr UBYTE RECTFMT_LUT8 = 3;
constexpr UBYTE RECTFMT_RGB16 = 104;

constexpr UBYTE CTABFMT_XRGB8 = 0;

// The attribute of the bitmap; 0 for an unknown one or no bitmap.
ULONG GetCyberMapAttr(const BitMap *bitMap, ULONG attribute);

// The rectangle sizeX × sizeY of the source at (sourceX, sourceY), rows
// sourceModulo bytes apart, to (destinationX, destinationY). The modulo is
// wider than the system's 16 bits so that framebuffers of any width can be
// written straight. Each returns the number of pixels written.
ULONG WritePixelArray(const void *source, UWORD sourceX, UWORD sourceY, ULONG sourceModulo, RastPort *rastPort,
                      UWORD destinationX, UWORD destinationY, UWORD sizeX, UWORD sizeY, UBYTE sourceFormat);
// One-byte source pixels shown through colourTable (CTABFMT_XRGB8: 256 words 0x00RRGGBB).
LONG WriteLUTPixelArray(const void *source, UWORD sourceX, UWORD sourceY, ULONG sourceModulo, RastPort *rastPort,
                        const void *colourTable, UWORD destinationX, UWORD destinationY, UWORD sizeX, UWORD sizeY,
                        UBYTE colourTableFormat);
ULONG FillPixelArray(RastPort *rastPort, UWORD destinationX, UWORD destinationY, UWORD sizeX, UWORD sizeY, ULONG argb);
// The colour of a pixel as 0x00RRGGBB (a colour-mapped pixel through its
// bitmap's colour map); 0 outside the bitmap.
ULONG ReadRGBPixel(RastPort *rastPort, UWORD x, UWORD y);

// The best mode of the display-mode database (graphics.h) for the size and
// depth, the same choice as BestModeIDA; INVALID_ID when none fits.
constexpr ULONG CYBRBIDTG_Depth = TAG_USER + 0x40000;
constexpr ULONG CYBRBIDTG_NominalWidth = TAG_USER + 0x40001;
constexpr ULONG CYBRBIDTG_NominalHeight = TAG_USER + 0x40002;
constexpr ULONG CYBRBIDTG_MonitorID = TAG_USER + 0x40003;
ULONG BestCModeIDTagList(const TagItem *tags);
