// Allocation of the framebuffer, the conversion parameters a format gives,
// and the scratch buffers.
#include <gtest/gtest.h>

#include "decode/framebuffer.h"
#include "render/colour_table.h"
#include "rfb/pixel_format.h"
#include "render/render.h"
#include "shell/client_context.h"
#include "support/stored_pixels.h"

namespace {

// The depth is set equal to the bits per pixel, and the format is little-endian unless told
// otherwise.
PixelFormat trueColour(UBYTE bits, UWORD redMax, UWORD greenMax, UWORD blueMax, UBYTE redShift, UBYTE greenShift,
                       UBYTE blueShift, UBYTE bigEndian = 0) {
    return PixelFormat{bits, bits, bigEndian, 1, redMax, greenMax, blueMax, redShift, greenShift, blueShift};
}

// Starts from a zeroed record, which allocateFramebuffer takes as having no pixels yet, and frees
// it even when a failed ASSERT ends the test early.
struct FramebufferGuard {
    Framebuffer framebuffer{};
    ~FramebufferGuard() { freeFramebuffer(&framebuffer); }
};

struct ConversionCase {
    const char *name;
    PixelFormat format;
    ULONG bytesPerPixel, wireBytesPerPixel, kind;
    // How far a wire field moves to reach its stored place: positive to the left, negative to the
    // right. The top bits are lined up, so red of 10-10-10 goes from bit 29 to bit 23, a shift of
    // -6.
    LONG redShift, greenShift, blueShift;
    // The bits that count after the shift. Five bits of green in the six-bit stored field leave
    // its lowest bit clear, hence 0x07C0 rather than 0x07E0.
    ULONG redMask, greenMask, blueMask;
};

const ConversionCase kConversionCases[] = {
    {"xrgb8888", trueColour(32, 255, 255, 255, 16, 8, 0), 4, 4, kConvertXrgb8888, 0, 0, 0, 0xFF0000, 0xFF00, 0xFF},
    {"red low, blue high", trueColour(32, 255, 255, 255, 0, 8, 16), 4, 4, kConvertGeneric, 16, 0, -16, 0xFF0000,
     0xFF00, 0xFF},
    {"24 bits packed", trueColour(24, 255, 255, 255, 16, 8, 0), 4, 3, kConvertXrgb8888, 0, 0, 0, 0xFF0000, 0xFF00,
     0xFF},
    {"rgb565", trueColour(16, 31, 63, 31, 11, 5, 0), 2, 2, kConvertRgb565, 0, 0, 0, 0xF800, 0x07E0, 0x001F},
    {"5-5-5", trueColour(16, 31, 31, 31, 10, 5, 0), 2, 2, kConvertGeneric, 1, 1, 0, 0xF800, 0x07C0, 0x001F},
    // 10-bit fields lose their two low bits in 8-bit stored fields.
    {"10-10-10", trueColour(32, 1023, 1023, 1023, 20, 10, 0), 4, 4, kConvertGeneric, -6, -4, -2, 0xFF0000, 0xFF00,
     0xFF},
    // A one-bit field still reaches the top stored bit.
    {"one bit each in 16", trueColour(16, 1, 1, 1, 2, 1, 0), 2, 2, kConvertGeneric, 13, 9, 4, 0x8000, 0x0400,
     0x0010},
    {"one byte", trueColour(8, 7, 7, 3, 5, 2, 0), 1, 1, kConvertByte, 0, 0, 0, 255, 255, 255},
};

}  // namespace

TEST(FramebufferAllocation, FormatGivesConversionKindShiftsAndMasks) {
    for (const ConversionCase &c : kConversionCases) {
        SCOPED_TRACE(c.name);
        FramebufferGuard guard;
        Framebuffer &fb = guard.framebuffer;
        ASSERT_TRUE(allocateFramebuffer(&fb, &c.format, 4, 3));
        EXPECT_EQ(fb.bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(fb.wireBytesPerPixel, c.wireBytesPerPixel);
        EXPECT_EQ(fb.conversionKind, c.kind);
        EXPECT_EQ(fb.redShift, c.redShift);
        EXPECT_EQ(fb.greenShift, c.greenShift);
        EXPECT_EQ(fb.blueShift, c.blueShift);
        EXPECT_EQ(fb.redMask, c.redMask);
        EXPECT_EQ(fb.greenMask, c.greenMask);
        EXPECT_EQ(fb.blueMask, c.blueMask);
        EXPECT_EQ(fb.width, 4u);
        EXPECT_EQ(fb.height, 3u);
        for (ULONG value : storedPixels(fb)) EXPECT_EQ(value, 0u);
    }
}

TEST(FramebufferAllocation, FormatIsCopiedNotReferenced) {
    FramebufferGuard guard;
    {
        PixelFormat temporary = kFormat16MColours;
        ASSERT_TRUE(allocateFramebuffer(&guard.framebuffer, &temporary, 2, 2));
        // Changed after the call: a framebuffer that had kept the pointer would now report 8 bits.
        temporary.bitsPerPixel = 8;
    }
    EXPECT_EQ(guard.framebuffer.format->bitsPerPixel, 32);
    // Re-allocating from its own format is what a desktop resize does.
    ASSERT_TRUE(allocateFramebuffer(&guard.framebuffer, guard.framebuffer.format, 3, 3));
    EXPECT_EQ(guard.framebuffer.format->bitsPerPixel, 32);
}

TEST(FramebufferAllocation, SameSizeAndStoredWidthKeepsThePixels) {
    FramebufferGuard guard;
    Framebuffer &fb = guard.framebuffer;
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 3, 2));
    fillRect(&fb, 0, 0, 3, 2, 0x00123456);
    const UBYTE *before = fb.pixels;
    // Red and blue change places on the wire, but a pixel is still stored in four bytes.
    const PixelFormat swapped = trueColour(32, 255, 255, 255, 0, 8, 16);
    ASSERT_TRUE(allocateFramebuffer(&fb, &swapped, 3, 2));
    // The stored layout does not depend on the wire's field order, so the same memory and values
    // remain valid. Only the conversion is set up anew.
    EXPECT_EQ(fb.pixels, before);
    EXPECT_EQ(storedAt(fb, 2, 1), 0x00123456u);
    EXPECT_EQ(fb.conversionKind, kConvertGeneric);
}

TEST(FramebufferAllocation, AnotherSizeStartsBlack) {
    FramebufferGuard guard;
    Framebuffer &fb = guard.framebuffer;
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 3, 2));
    // White, so that pixels carried over into the new size would be seen.
    fillRect(&fb, 0, 0, 3, 2, 0x00FFFFFF);
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 5, 4));
    EXPECT_EQ(fb.width, 5u);
    EXPECT_EQ(fb.height, 4u);
    for (ULONG value : storedPixels(fb)) EXPECT_EQ(value, 0u);
}

TEST(FramebufferAllocation, ChangingStoredWidthConvertsThePicture) {
    FramebufferGuard guard;
    Framebuffer &fb = guard.framebuffer;
    // 32 -> 16 keeps the picture as 5-6-5.
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 2, 1));
    setPixel(&fb, 0, 0, 0x00FF8040);
    setPixel(&fb, 1, 0, 0x00FFFFFF);
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat65536Colours, 2, 1));
    EXPECT_EQ(fb.bytesPerPixel, 2u);
    // 0xFF, 0x80, 0x40 are cut to 31, 32 and 8: 0xF800 + 0x0400 + 0x0008.
    EXPECT_EQ(storedAt(fb, 0, 0), 0xFC08u);
    EXPECT_EQ(storedAt(fb, 1, 0), 0xFFFFu);
    // 16 -> 32 takes the 5-6-5 fields to the top of each byte.
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 2, 1));
    // The low bits lost on the way to 5-6-5 are filled with zeros, not restored: red 31 becomes
    // 0xF8, and white comes back as 0xF8FCF8.
    EXPECT_EQ(storedAt(fb, 0, 0), 0x00F88040u);
    EXPECT_EQ(storedAt(fb, 1, 0), 0x00F8FCF8u);
    // Anything -> 8 bits is black until the full update.
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat256Colours, 2, 1));
    EXPECT_EQ(fb.bytesPerPixel, 1u);
    EXPECT_EQ(storedAt(fb, 0, 0), 0u);
    EXPECT_EQ(storedAt(fb, 1, 0), 0u);
    // 8 -> 32 and 8 -> 16 go through the colour table.
    buildColourTable(&fb, &kFormat256Colours);
    // The pixels are set after the change to 8 bits, which cleared them. The table has to be built
    // before the next allocation converts them.
    setPixel(&fb, 0, 0, 0xFF);  // white in 3-3-2
    setPixel(&fb, 1, 0, 0xE0);  // full red
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat65536Colours, 2, 1));
    EXPECT_EQ(storedAt(fb, 0, 0), 0xFFFFu);
    EXPECT_EQ(storedAt(fb, 1, 0), 0xF800u);
    // The table is not built again: the one from above still serves the conversion to 32 bits
    // below.
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat256Colours, 2, 1));
    setPixel(&fb, 0, 0, 0xE0);
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 2, 1));
    // A full 0xFF instead of 0xF8, because the colour comes from the table and not from shifted
    // 5-6-5 fields.
    EXPECT_EQ(storedAt(fb, 0, 0), 0x00FF0000u);
}

TEST(FramebufferAllocation, SizesBeyondMemoryFailWithoutPixels) {
    FramebufferGuard guard;
    Framebuffer &fb = guard.framebuffer;
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 8, 8));
    EXPECT_FALSE(allocateFramebuffer(&fb, &kFormat16MColours, 65535, 65535));  // 17 GB
    // The old 8 x 8 picture is gone as well. A failed allocation leaves an empty record, not the
    // previous one.
    EXPECT_EQ(fb.pixels, nullptr);
    EXPECT_EQ(fb.width, 0u);
    EXPECT_EQ(fb.height, 0u);
    // With a size of 0 x 0 not even one pixel is inside, which is what keeps later rectangles out.
    EXPECT_FALSE(rectangleInside(&fb, 0, 0, 1, 1));
    // Drawing into a framebuffer without pixels does nothing.
    fillRect(&fb, 0, 0, 10, 10, 1);
    setPixel(&fb, 0, 0, 1);
    // The emptied record can be used again without further set-up.
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 8, 8));
}

TEST(FramebufferAllocation, FormatsWithoutAStoredFormHaveNoPixels) {
    for (UBYTE bits : {UBYTE{0}, UBYTE{33}, UBYTE{64}}) {
        SCOPED_TRACE(bits);
        FramebufferGuard guard;
        // Pixels exist before the bad format arrives, so the refusal has to drop them and not just
        // leave an empty record empty.
        ASSERT_TRUE(allocateFramebuffer(&guard.framebuffer, &kFormat16MColours, 4, 4));
        PixelFormat odd = kFormat16MColours;
        odd.bitsPerPixel = bits;
        EXPECT_FALSE(allocateFramebuffer(&guard.framebuffer, &odd, 4, 4));
        EXPECT_EQ(guard.framebuffer.pixels, nullptr);
    }
}

TEST(FramebufferAllocation, FreeClearsTheRecord) {
    Framebuffer fb{};
    // No guard here, since the test frees the record itself and then looks at what is left.
    ASSERT_TRUE(allocateFramebuffer(&fb, &kFormat16MColours, 8, 8));
    freeFramebuffer(&fb);
    EXPECT_EQ(fb.pixels, nullptr);
    EXPECT_EQ(fb.width, 0u);
    EXPECT_EQ(fb.height, 0u);
    freeFramebuffer(&fb);  // twice is harmless
}

TEST(ScratchBuffers, GrowOnlyZeroFilledAndReleased) {
    // The zeroed context stands for no buffers and capacities of 0.
    ClientContext context{};
    ASSERT_TRUE(ensureScratch(&context, 64, 0));
    ASSERT_NE(context.readBuffer, nullptr);
    EXPECT_EQ(context.decodeBuffer, nullptr);  // size 0 needs no buffer
    EXPECT_EQ(context.readBufferCapacity, 64u);
    for (ULONG i = 0; i < 64; ++i) EXPECT_EQ(context.readBuffer[i], 0);
    // A mark that shows whether the next request cleared or replaced the buffer.
    context.readBuffer[0] = 0xAA;
    UBYTE *first = context.readBuffer;

    // The two buffers are handled separately: the first is already large enough and keeps its 64
    // bytes, while the second is created by this call.
    ASSERT_TRUE(ensureScratch(&context, 16, 32));
    EXPECT_EQ(context.readBuffer, first);  // smaller request: kept as it is
    EXPECT_EQ(context.readBuffer[0], 0xAA);
    EXPECT_EQ(context.readBufferCapacity, 64u);
    EXPECT_EQ(context.decodeBufferCapacity, 32u);

    // Growing does not carry the contents over: the mark is gone and all 128 bytes are zero. Data
    // still needed must be used before a larger request.
    ASSERT_TRUE(ensureScratch(&context, 128, 32));
    EXPECT_EQ(context.readBufferCapacity, 128u);
    for (ULONG i = 0; i < 128; ++i) EXPECT_EQ(context.readBuffer[i], 0);

    // Pointers and capacities are cleared together; a capacity left behind would make a later
    // request take a missing buffer for a large enough one.
    releaseScratch(&context);
    EXPECT_EQ(context.readBuffer, nullptr);
    EXPECT_EQ(context.decodeBuffer, nullptr);
    EXPECT_EQ(context.readBufferCapacity, 0u);
    EXPECT_EQ(context.decodeBufferCapacity, 0u);
}
