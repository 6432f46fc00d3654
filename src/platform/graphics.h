// graphics: bitmaps, colour maps with shared pens, and the rastport that draws
// into a bitmap.
//
// Bitmaps here are chunky, in one of two kinds: colour-mapped (one byte per
// pixel holding a pen number, depth 1 to 8) and true colour (one native 32-bit
// word 0x00RRGGBB per pixel). Every drawing call clips to its bitmap: nothing
// is ever written outside it, whatever the coordinates.
#pragma once

#include "exec_types.h"
#include "utility.h"

struct ColorMap;

// --- bitmaps ---------------------------------------------------------------
constexpr ULONG BMF_CLEAR = 1UL << 0;
constexpr ULONG BMF_DISPLAYABLE = 1UL << 1;
constexpr ULONG BMF_INTERLEAVED = 1UL << 2;
constexpr ULONG BMF_STANDARD = 1UL << 3;  // a planar bitmap; never one of ours
constexpr ULONG BMF_MINPLANES = 1UL << 4;

constexpr ULONG BMA_HEIGHT = 0;
constexpr ULONG BMA_DEPTH = 4;
constexpr ULONG BMA_WIDTH = 8;
constexpr ULONG BMA_FLAGS = 12;

// Host side: a box of a bitmap that was drawn into.
struct DamageBox {
    LONG x, y, width, height;
};

struct BitMap {
    ULONG BytesPerRow;
    ULONG Rows;
    UBYTE Flags;
    UBYTE Depth;
    // What this host adds: the pixels and how to read them.
    ULONG Width;
    ULONG PixelFormat;  // PIXFMT_LUT8 or PIXFMT_ARGB32 (cybergraphics.h)
    UBYTE *Memory;      // Rows rows of BytesPerRow bytes; none when empty
    // Gives pens their colour when they are drawn into a true-colour bitmap,
    // and the host the colours of a colour-mapped one. None: pens show black.
    ColorMap *Colors;
    // Host side: the box around what was drawn since the host last took it
    // (none while its width is 0). Drawing while DamageHeld is nonzero is
    // not noted: whoever drew it names the boxes when showing them.
    DamageBox Damage;
    UWORD DamageHeld;
};

// depth 1 to 8 gives a colour-mapped bitmap, more a true-colour one. With
// BMF_MINPLANES and a friend the new bitmap takes the friend's kind and depth.
// The pixels always start cleared (pen 0, black). None when out of memory.
BitMap *AllocBitMap(ULONG sizeX, ULONG sizeY, ULONG depth, ULONG flags, const BitMap *friendBitMap);
void FreeBitMap(BitMap *bitMap);  // safe with none
ULONG GetBitMapAttr(const BitMap *bitMap, ULONG attribute);

// Host side: the box around what was drawn since the last call, which is
// then forgotten; false when nothing was drawn.
bool takeBitMapDamage(BitMap *bitMap, DamageBox *box);
// The same with inclusive corners.
bool takeBitMapDamage(BitMap *bitMap, LONG *minX, LONG *minY, LONG *maxX, LONG *maxY);
// Host side: while held, drawing into the bitmap is not noted as damage; the
// one who holds it shows what it drew itself, at once (showRastPortBoxes).
void holdBitMapDamage(BitMap *bitMap, bool held);
// Host side: the colour a pixel shows, 0x00RRGGBB; 0 outside the bitmap.
ULONG bitMapColour(const BitMap *bitMap, LONG x, LONG y);
// Host side: the colour each pen of a colour-mapped bitmap shows, 0x00RRGGBB
// (black for pens its colour map does not have).
void bitMapPalette(const BitMap *bitMap, ULONG colours[256]);

// --- colour maps and pens --------------------------------------------------
constexpr ULONG OBP_Precision = 0x84000000UL;
constexpr ULONG OBP_FailIfBad = 0x84000001UL;
constexpr LONG PRECISION_EXACT = -1;
constexpr LONG PRECISION_IMAGE = 0;
constexpr LONG PRECISION_ICON = 16;
constexpr LONG PRECISION_GUI = 32;

constexpr ULONG PEN_EXCLUSIVE = 1UL << 0;
constexpr ULONG PEN_NO_SETCOLOR = 1UL << 1;

enum PenState : UBYTE { kPenFree = 0, kPenShared = 1, kPenExclusive = 2 };

struct ColorMap {
    UWORD Count;              // entries in use, 1 to 256
    ULONG ColorTable[256];    // 0x00RRGGBB of each entry
    UBYTE PenStates[256];     // PenState
    UWORD PenUsers[256];      // holders of a shared pen
};

ColorMap *GetColorMap(ULONG entries);  // every pen free and black
void FreeColorMap(ColorMap *colorMap);  // safe with none
// Components are left-justified 32-bit fractions; the display keeps 8 bits.
void SetRGB32CM(ColorMap *colorMap, ULONG pen, ULONG red, ULONG green, ULONG blue);
void GetRGB32(const ColorMap *colorMap, ULONG firstPen, ULONG count, ULONG *table);

// The shared pen closest to the colour, if it lies within the precision (the
// largest component difference, in 8-bit steps, allowed: none for
// PRECISION_EXACT, precision + 1 otherwise); else a free pen set to the colour;
// else, unless OBP_FailIfBad is true, the closest shared pen anyway. -1 when
// there is no pen to give. Release every pen obtained with ReleasePen.
LONG ObtainBestPenA(ColorMap *colorMap, ULONG red, ULONG green, ULONG blue, const TagItem *tags);
// A given pen (or any free one with pen -1), shared or with PEN_EXCLUSIVE for
// the caller alone; sets its colour unless PEN_NO_SETCOLOR. -1 when taken.
LONG ObtainPen(ColorMap *colorMap, LONG pen, ULONG red, ULONG green, ULONG blue, ULONG flags);
void ReleasePen(ColorMap *colorMap, ULONG pen);

// --- rastports and drawing -------------------------------------------------
struct TextFont;

struct RastPort {
    APTR Layer;  // always none here: a window's rastport draws straight into its bitmap
    struct BitMap *BitMap;
    UBYTE FgPen;
    UBYTE BgPen;
    UBYTE DrawMode;
    struct TextFont *Font;  // none: Text draws nothing, TextLength is 0
    WORD cp_x, cp_y;        // where Text starts: left edge, baseline
    // RectFill's pattern: 1 << AreaPtSz rows of 16 bits, repeating from the
    // bitmap's origin; set bits take the A pen, clear ones the B pen (JAM2)
    // or stay as they are (JAM1). None: solid A pen.
    const UWORD *AreaPtrn;
    BYTE AreaPtSz;
};

constexpr UBYTE JAM1 = 0;
constexpr UBYTE JAM2 = 1;

void InitRastPort(RastPort *rastPort);
void SetAPen(RastPort *rastPort, ULONG pen);
// Inclusive corners; nothing when a maximum is below its minimum.
void RectFill(RastPort *rastPort, LONG xMin, LONG yMin, LONG xMax, LONG yMax);
// Pens from array, bytesPerRow apart, into the inclusive box.
void WriteChunkyPixels(RastPort *rastPort, ULONG xStart, ULONG yStart, ULONG xStop, ULONG yStop, const UBYTE *array,
                       LONG bytesPerRow);
// Copies a box between rastports (or within one: overlapping boxes are
// copied as if through a buffer), combining source B and destination C by
// the minterm's upper four bits; 0xC0 is a plain copy. A colour-mapped source
// is shown through its colour map in a true-colour destination; a true-colour
// source cannot be drawn into a colour-mapped one and is skipped.
void ClipBlit(RastPort *source, LONG sourceX, LONG sourceY, RastPort *destination, LONG destinationX,
              LONG destinationY, LONG sizeX, LONG sizeY, ULONG minterm);
// The pen of a pixel of a colour-mapped bitmap; -1 outside it or on a true-colour one.
LONG ReadPixel(RastPort *rastPort, LONG x, LONG y);

void SetBPen(RastPort *rastPort, ULONG pen);
// The area pattern (see RastPort); none takes it away.
inline void SetAfPt(RastPort *rastPort, const UWORD *pattern, BYTE power) {
    rastPort->AreaPtrn = pattern;
    rastPort->AreaPtSz = pattern != nullptr ? power : 0;
}
void SetDrMd(RastPort *rastPort, ULONG drawMode);
void Move(RastPort *rastPort, LONG x, LONG y);

// --- fonts and text ----------------------------------------------------------
// Fonts here are outline faces found by name and drawn at the asked height
// made bigger for this screen (tf_YSize tells the height a font really has);
// what they draw is ISO 8859-1 text.
struct TextAttr {
    CONST_STRPTR ta_Name;  // "topaz.font" and the like
    UWORD ta_YSize;
    UBYTE ta_Style;
    UBYTE ta_Flags;
};

constexpr UBYTE FS_NORMAL = 0;
constexpr UBYTE FSF_UNDERLINED = 1 << 0;
constexpr UBYTE FSF_BOLD = 1 << 1;
constexpr UBYTE FSF_ITALIC = 1 << 2;
constexpr UBYTE FPF_ROMFONT = 1 << 0;
constexpr UBYTE FPF_DISKFONT = 1 << 1;
constexpr UBYTE FPF_PROPORTIONAL = 1 << 5;
constexpr UBYTE FPF_DESIGNED = 1 << 6;

struct TextFontHost;  // the face behind a font, private to the text code

struct TextFont {
    Node tf_Message;  // ln_Name is the name the font was opened with
    UWORD tf_YSize;
    UBYTE tf_Style;
    UBYTE tf_Flags;
    UWORD tf_XSize;  // the width of an average character
    UWORD tf_Baseline;
    UWORD tf_BoldSmear;
    UWORD tf_Accessors;
    TextFontHost *tf_Host;
};

// The font of the name and height (a near one when that height is not made);
// none when no face of that name is found. Close each with CloseFont.
TextFont *OpenFont(const TextAttr *textAttr);
void CloseFont(TextFont *textFont);  // safe with none
void SetFont(RastPort *rastPort, TextFont *textFont);
// Draws count characters at the pen position (the baseline) in the A pen (JAM2:
// on the B pen) and moves the pen past them.
LONG Text(RastPort *rastPort, CONST_STRPTR string, ULONG count);
// The width in pixels those characters would take.
WORD TextLength(RastPort *rastPort, CONST_STRPTR string, ULONG count);

// --- the display-mode database -------------------------------------------------
// The modes are the host's (its display modes at each of the depths 8, 16
// and 24). An ID of ours reads 0xWWWWHHHD: W the width (16 bits), H the height
// (12 bits) and D the depth as 1 (8 bits), 2 (16) or 3 (24). IDs that do not
// name a mode of the host are unknown.
constexpr ULONG INVALID_ID = 0xFFFFFFFFUL;

constexpr ULONG BIDTAG_Dummy = TAG_USER + 0;
constexpr ULONG BIDTAG_DIPFMustHave = BIDTAG_Dummy + 1;
constexpr ULONG BIDTAG_DIPFMustNotHave = BIDTAG_Dummy + 2;
constexpr ULONG BIDTAG_ViewPort = BIDTAG_Dummy + 3;
constexpr ULONG BIDTAG_NominalWidth = BIDTAG_Dummy + 4;
constexpr ULONG BIDTAG_NominalHeight = BIDTAG_Dummy + 5;
constexpr ULONG BIDTAG_DesiredWidth = BIDTAG_Dummy + 6;
constexpr ULONG BIDTAG_DesiredHeight = BIDTAG_Dummy + 7;
constexpr ULONG BIDTAG_Depth = BIDTAG_Dummy + 8;
constexpr ULONG BIDTAG_MonitorID = BIDTAG_Dummy + 9;

// The smallest mode at least as large as the nominal (else the desired) size
// with at least the depth asked; INVALID_ID when there is none. All modes
// are on the one monitor there is, so a monitor ID changes nothing; the
// display-property flags are not modelled.
ULONG BestModeIDA(const TagItem *tags);

typedef APTR DisplayInfoHandle;
// None for an unknown ID.
DisplayInfoHandle FindDisplayInfo(ULONG displayId);
// The mode after last (INVALID_ID starts); INVALID_ID after the last one.
ULONG NextDisplayInfo(ULONG lastId);

constexpr ULONG DTAG_DIMS = 0x80001000UL;
constexpr ULONG DTAG_NAME = 0x80003000UL;
constexpr size_t DISPLAYNAMELEN = 32;

struct QueryHeader {
    ULONG StructID, DisplayID, SkipID, Length;
};

struct Rectangle {
    WORD MinX, MinY, MaxX, MaxY;
};

struct DimensionInfo {
    QueryHeader Header;
    UWORD MaxDepth;
    UWORD MinRasterWidth, MinRasterHeight;
    UWORD MaxRasterWidth, MaxRasterHeight;
    Rectangle Nominal;  // (0, 0) to (width - 1, height - 1)
    Rectangle MaxOScan, VideoOScan, TxtOScan, StdOScan;
};

struct NameInfo {
    QueryHeader Header;
    UBYTE Name[DISPLAYNAMELEN];
    ULONG reserved[2];
};

// Fills buffer (size bytes at most) with the record of tagId for the mode of
// handle, or of displayId when the handle is none; the bytes written, 0 when
// the mode or the record is unknown.
ULONG GetDisplayInfoData(DisplayInfoHandle handle, UBYTE *buffer, ULONG size, ULONG tagId, ULONG displayId);
// Host side: the depth of a mode of ours, 0 for an unknown ID.
ULONG displayModeDepth(ULONG displayId);
// The size a display mode shows; false for a mode the host does not have.
bool displayModeSize(ULONG displayId, LONG *width, LONG *height);
