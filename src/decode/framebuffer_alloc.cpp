// Allocation of the framebuffer and the conversion parameters that go with a
// pixel format.
#include <cstring>

#include "decode/framebuffer.h"
#include "decode/stored_pixel.h"
#include "base/limits.h"
#include "base/resources.h"

namespace {

// Number of bits needed to hold m (its bit length): the width of a colour
// field whose maximum is m. A maximum of 1 is a one-bit field, not none.
LONG fieldBits(ULONG maximum) {
    LONG bits = 0;
    while (maximum != 0) {
        ++bits;
        maximum >>= 1;
    }
    return bits;
}

LONG smaller(LONG a, LONG b) { return a < b ? a : b; }

// A mask of `bits` ones ending just below bit `top`.
ULONG fieldMask(LONG bits, LONG top) {
    if (bits <= 0) return 0;
    return ((1UL << bits) - 1UL) << (top - bits);
}

ULONG conversionKindOf(const PixelFormat &format, ULONG wireBytes) {
    if (wireBytes == 2 && format.redMax == 31 && format.greenMax == 63 && format.blueMax == 31 &&
        format.redShift == 11 && format.greenShift == 5 && format.blueShift == 0)
        return kConvertRgb565;
    if ((wireBytes == 3 || wireBytes == 4) && format.redMax == 255 && format.greenMax == 255 &&
        format.blueMax == 255 && format.redShift == 16 && format.greenShift == 8 && format.blueShift == 0)
        return kConvertXrgb8888;
    if (wireBytes > 1) return kConvertGeneric;
    return kConvertByte;
}

// Stored pixel widths a format can have; bits per pixel outside 1..32 have no
// stored form.
ULONG wireBytesOfFormat(const PixelFormat &format) { return (format.bitsPerPixel + 7U) / 8U; }

ULONG storedBytesFor(ULONG wireBytes) { return wireBytes == 3 ? 4 : wireBytes; }

UBYTE *allocatePixels(ULONG width, ULONG height, ULONG storedBytes) {
    ULONG size = 0;
    if (!framebufferSizeAllowed(width, height) || !checkedSize(width, height, storedBytes, &size)) return nullptr;
    return static_cast<UBYTE *>(allocClear(size));
}

ULONG xrgbTo565(ULONG v) { return ((v >> 8) & 0xF800) + ((v >> 5) & 0x07E0) + ((v >> 3) & 0x001F); }

ULONG rgb565ToXrgb(ULONG v) { return ((v << 3) & 0x0000F8) + ((v << 5) & 0x00FC00) + ((v << 8) & 0xF80000); }

}  // namespace

void convertStoredDepth(const UBYTE *source, ULONG sourceBytesPerPixel, UBYTE *target, ULONG targetBytesPerPixel,
                        ULONG pixelCount, const ULONG colourTable[256]) {
    // To one byte there is no sensible mapping without a palette search; the
    // full update that follows a format change repaints it.
    if (targetBytesPerPixel == 1 || source == nullptr || target == nullptr) return;
    if (sourceBytesPerPixel == targetBytesPerPixel) {
        std::memcpy(target, source, static_cast<size_t>(pixelCount) * targetBytesPerPixel);
        return;
    }
    for (ULONG i = 0; i < pixelCount; ++i) {
        ULONG v = loadStoredPixel(source + static_cast<size_t>(i) * sourceBytesPerPixel, sourceBytesPerPixel);
        ULONG xrgb;
        if (sourceBytesPerPixel == 1)
            xrgb = colourTable[v & 0xFF];
        else if (sourceBytesPerPixel == 2)
            xrgb = rgb565ToXrgb(v);
        else
            xrgb = v;
        ULONG out = targetBytesPerPixel == 2 ? xrgbTo565(xrgb) : xrgb;
        storeStoredPixel(target + static_cast<size_t>(i) * targetBytesPerPixel, targetBytesPerPixel, out);
    }
}

void setConversion(Framebuffer *framebuffer, const PixelFormat *format) {
    framebuffer->formatStorage = *format;
    const PixelFormat &f = framebuffer->formatStorage;
    framebuffer->format = &framebuffer->formatStorage;
    framebuffer->wireBytesPerPixel = wireBytesOfFormat(f);
    framebuffer->conversionKind = conversionKindOf(f, framebuffer->wireBytesPerPixel);

    LONG redBits = fieldBits(f.redMax), greenBits = fieldBits(f.greenMax), blueBits = fieldBits(f.blueMax);
    LONG rs = f.redShift, gs = f.greenShift, bs = f.blueShift;
    if (framebuffer->bytesPerPixel == 2) {
        framebuffer->redShift = 16 - rs - redBits;
        framebuffer->greenShift = 11 - gs - greenBits;
        framebuffer->blueShift = 5 - bs - blueBits;
        framebuffer->redMask = fieldMask(smaller(redBits, 5), 16);
        framebuffer->greenMask = fieldMask(smaller(greenBits, 6), 11);
        framebuffer->blueMask = fieldMask(smaller(blueBits, 5), 5);
    } else if (framebuffer->bytesPerPixel == 4) {
        framebuffer->redShift = 24 - rs - redBits;
        framebuffer->greenShift = 16 - gs - greenBits;
        framebuffer->blueShift = 8 - bs - blueBits;
        framebuffer->redMask = fieldMask(smaller(redBits, 8), 24);
        framebuffer->greenMask = fieldMask(smaller(greenBits, 8), 16);
        framebuffer->blueMask = fieldMask(smaller(blueBits, 8), 8);
    } else {
        framebuffer->redShift = framebuffer->greenShift = framebuffer->blueShift = 0;
        framebuffer->redMask = framebuffer->greenMask = framebuffer->blueMask = 255;
    }
}

bool allocateFramebuffer(Framebuffer *framebuffer, const PixelFormat *format, ULONG width, ULONG height) {
    const PixelFormat wanted = *format;  // format may be our own formatStorage
    ULONG wireBytes = wireBytesOfFormat(wanted);
    // A server format we cannot store (no bits, or more than 32) gets no
    // buffer rather than pixels of a width the primitives do not know.
    bool storable = wireBytes >= 1 && wireBytes <= 4;
    ULONG storedBytes = storable ? storedBytesFor(wireBytes) : 4;

    bool sameSize = framebuffer->pixels != nullptr && framebuffer->width == width && framebuffer->height == height;
    if (!storable) {
        freeFramebuffer(framebuffer);
    } else if (!(sameSize && framebuffer->bytesPerPixel == storedBytes)) {
        UBYTE *fresh = allocatePixels(width, height, storedBytes);
        if (fresh != nullptr && sameSize)
            convertStoredDepth(framebuffer->pixels, framebuffer->bytesPerPixel, fresh, storedBytes, width * height,
                               framebuffer->colourTable);
        freeMemory(framebuffer->pixels);
        framebuffer->pixels = nullptr;
        if (fresh == nullptr) fresh = allocatePixels(width, height, storedBytes);
        framebuffer->pixels = fresh;
        // Without pixels the size is 0, so no rectangle can pass as inside.
        framebuffer->width = fresh != nullptr ? width : 0;
        framebuffer->height = fresh != nullptr ? height : 0;
    }
    framebuffer->bytesPerPixel = storedBytes;
    setConversion(framebuffer, &wanted);
    return framebuffer->pixels != nullptr;
}

void freeFramebuffer(Framebuffer *framebuffer) {
    freeMemory(framebuffer->pixels);
    framebuffer->pixels = nullptr;
    framebuffer->width = 0;
    framebuffer->height = 0;
}
