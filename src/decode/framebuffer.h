// The framebuffer: the client's copy of the server's screen, in one of three
// stored forms (one byte with a colour table, 16-bit 5-6-5, 32-bit 0x00RRGGBB,
// always in the host's own byte order), and the pixel primitives every decoder
// writes through.
//
// Bounds contract: no primitive ever writes (or, for copyRect, reads) outside
// the framebuffer. Drawing primitives clip to it; copyRect does nothing unless
// both its source and its destination lie wholly inside. With no pixel buffer
// they all do nothing. Decoders still check every rectangle where they read it
// (rectangleInside) and report kStatusCorruptedData; the clipping only keeps a
// decoder bug from corrupting memory.
#pragma once

#include <cstdint>

#include "platform/exec_types.h"
#include "rfb/pixel_format.h"

struct ByteSource;
struct DecodeContext;

enum ConversionKind : ULONG { kConvertByte = 0, kConvertRgb565 = 1, kConvertXrgb8888 = 2, kConvertGeneric = 3 };

struct Framebuffer {
    ULONG width;
    ULONG height;
    UBYTE *pixels;  // width * height stored pixels, rows packed
    const PixelFormat *format;  // &formatStorage once allocated
    ULONG colourTable[256];  // 0x00RRGGBB of each one-byte value
    ULONG colourCount;
    ULONG bytesPerPixel;      // 1, 2 or 4
    ULONG wireBytesPerPixel;  // 1 to 4
    ULONG conversionKind;     // ConversionKind
    LONG redShift, greenShift, blueShift;
    ULONG redMask, greenMask, blueMask;
    // The framebuffer keeps its own copy of the format in effect, so that no
    // caller's temporary can be left behind in format.
    PixelFormat formatStorage;
};

// ---- allocation -------------------------------------------------------------

// (Re)allocates the pixels for format and size and sets the conversion fields.
// Same size and stored width: the pixels are kept; same size, other stored
// width: they are converted (convertStoredDepth); another size: a new zeroed
// buffer. True when a pixel buffer exists afterwards. The format is copied
// into formatStorage (format may point there already).
[[nodiscard]] bool allocateFramebuffer(Framebuffer *framebuffer, const PixelFormat *format, ULONG width, ULONG height);
// Frees the pixels and clears width, height and pixels.
void freeFramebuffer(Framebuffer *framebuffer);
// Converts pixelCount stored pixels from one stored size (1, 2, 4) to another;
// one-byte pixels take their colour from colourTable. To size 1 nothing is
// written (the target stays as it was, zero when freshly allocated).
void convertStoredDepth(const UBYTE *source, ULONG sourceBytesPerPixel, UBYTE *target, ULONG targetBytesPerPixel,
                        ULONG pixelCount, const ULONG colourTable[256]);
// Sets wireBytesPerPixel, format (copied), conversionKind, shifts and masks
// for the framebuffer's current bytesPerPixel (called by allocateFramebuffer).
void setConversion(Framebuffer *framebuffer, const PixelFormat *format);

// ---- scratch buffers (context->readBuffer / decodeBuffer) -------------------

// Grows each buffer to at least the given size (new buffers zero-filled; size
// 0 needs no buffer). False when an allocation failed: the caller returns
// kStatusNoMemory.
[[nodiscard]] bool ensureScratch(DecodeContext *context, ULONG readBufferSize, ULONG decodeBufferSize);
// Frees both buffers; done at the end of every FramebufferUpdate.
void releaseScratch(DecodeContext *context);

// ---- wire pixels ------------------------------------------------------------

// Reads n (1 to 4) bytes and forms their value, most significant byte first
// when bigEndian is set. Returns the read's status.
[[nodiscard]] LONG readPixel(ByteSource *in, ULONG n, bool bigEndian, ULONG *value);
// The same from memory; returns the pointer after the pixel.
const UBYTE *parsePixel(ULONG n, bool bigEndian, const UBYTE *source, ULONG *value);
const UBYTE *parsePixelBigEndian(ULONG n, const UBYTE *source, ULONG *value);
// Reverses the bytes of count n-byte pixels in place (n = 3: first and third).
void swapPixelBytes(UBYTE *buffer, ULONG n, ULONG count);
// Converts count wire pixels of n bytes in place into the stored form: 2- and
// 4-byte pixels become native stored values, 3-byte pixels the bytes r, g, b.
void convertRun(const Framebuffer *framebuffer, UBYTE *buffer, ULONG n, bool bigEndian, ULONG count);
// Converts one pixel value (formed by readPixel/parsePixel) to a stored value.
[[nodiscard]] ULONG convertPixel(const Framebuffer *framebuffer, ULONG value, ULONG n);

// ---- rectangle checks -------------------------------------------------------

// True when (x, y, width, height) lies wholly inside the framebuffer; negative
// sizes and positions are outside, an empty rectangle inside the bounds is in.
// Overflow-safe for any 32-bit inputs.
[[nodiscard]] inline bool rectangleInside(const Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height) {
    if (x < 0 || y < 0 || width < 0 || height < 0) return false;
    return static_cast<int64_t>(x) + width <= framebuffer->width &&
           static_cast<int64_t>(y) + height <= framebuffer->height;
}
// Clips (x, y, width, height) to the framebuffer in place; the result is empty
// (a size of 0) when nothing is left. Overflow-safe.
void clipRectangle(const Framebuffer *framebuffer, LONG *x, LONG *y, LONG *width, LONG *height);

// ---- drawing ----------------------------------------------------------------

// Copies width x height pixels of n bytes (already converted by convertRun,
// rows packed) into the framebuffer at (x, y).
void putRect(Framebuffer *framebuffer, const UBYTE *source, ULONG n, LONG x, LONG y, LONG width, LONG height);
// Host-order 0x..RRGGBB words (rows packed) into a four-byte framebuffer,
// the top byte dropped; nothing for other stored sizes.
void putColourWords(Framebuffer *framebuffer, const UBYTE *source, LONG x, LONG y, LONG width, LONG height);
// For a decoder that writes colour words itself (libjpeg): where row y's
// pixels from x start, when width 4-byte stored pixels there lie inside the
// framebuffer; none otherwise. What it writes must have its filler bytes
// cleared after (clearColourWordFillers).
[[nodiscard]] UBYTE *colourWordRow(Framebuffer *framebuffer, LONG x, LONG y, LONG width);
// Clears the byte above the colour of every 4-byte pixel of the rectangle
// (the part inside the framebuffer).
void clearColourWordFillers(Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height);
// Three-byte little-endian 0xRRGGBB values (the low three bytes of 32-bit
// little-endian pixels, as ZRLE sends them) into a four-byte framebuffer, as
// they come off the wire: the same as swapping them to r, g, b and putRect.
void putLittleEndianRgb(Framebuffer *framebuffer, const UBYTE *source, LONG x, LONG y, LONG width, LONG height);
void fillRect(Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height, ULONG storedValue);
// Whether the framebuffer has pixels of a stored size the drawing calls know.
[[nodiscard]] bool drawableFramebuffer(const Framebuffer *framebuffer);
// fillRect of a rectangle the caller has checked to lie inside a drawable
// framebuffer: nothing is clipped or checked again, for the many small
// subrectangles of RRE.
void fillRectInside(Framebuffer *framebuffer, LONG x, LONG y, LONG width, LONG height, ULONG storedValue);
void setPixel(Framebuffer *framebuffer, LONG x, LONG y, ULONG storedValue);
// Writes count pixels from pixel number startIndex of a tile tileWidth pixels
// wide whose top left corner is (x, y), in row order.
void fillRun(Framebuffer *framebuffer, LONG x, LONG y, LONG tileWidth, ULONG startIndex, ULONG count,
             ULONG storedValue);
// One bit per pixel, most significant first, rows padded to whole bytes.
void drawMonoBitmap(Framebuffer *framebuffer, const UBYTE *bits, LONG x, LONG y, LONG width, LONG height,
                    ULONG colour0, ULONG colour1);
// One byte per pixel indexing palette, which has paletteEntries entries (every
// index that occurs must be one of them); stores the entry's low 8, 16 or 32
// bits. A palette of all 256 entries is looked up a box at a time.
void drawIndexed(Framebuffer *framebuffer, const UBYTE *indices, LONG x, LONG y, LONG width, LONG height,
                 const ULONG *palette, ULONG paletteEntries);
// Copies a rectangle within the framebuffer; overlapping areas copy correctly.
void copyRect(Framebuffer *framebuffer, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height);
