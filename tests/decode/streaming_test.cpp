// Compressed rectangles inflated as they are read: sizes that no fixed room
// fits, rows wider than one take, excess data that is dropped while the
// stream stays in step, and the same bytes decoded from memory in pieces of
// any size, as from the socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "support/decode_cases.h"
#include "support/encode_hextile.h"
#include "support/encode_tight.h"
#include "support/encode_zlib.h"
#include "support/encode_zrle.h"
#include "support/memory_session.h"
#include "support/rfb_bytes.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

const PixelFormat kRgb888Big{32, 24, 1, 1, 255, 255, 255, 16, 8, 0};

// Every pixel a colour of its own (as far as the format has colours).
WirePicture noise(const PixelFormat &format, ULONG width, ULONG height, ULONG seed = 7) {
    WirePicture picture(width, height);
    ULONG state = seed;
    for (ULONG &value : picture.values) {
        state = state * 1103515245u + 12345u;
        value = pixelValueOf(format, (state >> 8) & 0xFFFFFF);
    }
    return picture;
}

// At most colours distinct values, in short horizontal runs.
WirePicture fewColours(const PixelFormat &format, ULONG width, ULONG height, ULONG colours) {
    WirePicture picture(width, height);
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x)
            picture.at(x, y) = pixelValueOf(format, 0x103050 + 0x0B1713 * (((x / 3) * 7 + y * 5) % colours));
    return picture;
}

std::vector<UBYTE> rectangle(ULONG width, ULONG height, LONG encoding, const std::vector<UBYTE> &data) {
    return RfbBytes().rectangle(0, 0, width, height, encoding).append(data).bytes;
}

void expectPicture(const Framebuffer &fb, const WirePicture &picture) {
    EXPECT_EQ(storedPixels(fb), expectedPixels(fb, picture, 0, 0));
}

}  // namespace

// Raw ZRLE tiles cost one byte each beyond their pixels: 386 of them in one
// rectangle at 16 bits pass any room of the pixels' size plus 385 bytes.
TEST(StreamingInflate, ThreeHundredEightySixRawZrleTilesAtSixteenBits) {
    const PixelFormat &format = kRgb565Little;
    const ULONG width = 386 * 64, height = 64;
    const WirePicture picture = noise(format, width, height);
    const std::vector<UBYTE> tiles = zrleTiles(format, picture, {ZrleTile::Raw});
    ASSERT_EQ(tiles.size(), size_t{width} * height * 2 + 386);
    Deflater deflater;
    UpdateRunner run(rectangle(width, height, kEncodingZrle, zrleRectangle(deflater, tiles)), format, width, height);
    ASSERT_TRUE(run.ready());
    EXPECT_GE(run.update(1), kStatusOk);
    expectPicture(run.framebuffer(), picture);
}

// Plain run-length tiles of noise: every run one pixel, a CPIXEL and a length
// byte each, so the tiles take more bytes than the raw pixels.
TEST(StreamingInflate, PlainRunLengthTilesLargerThanRaw) {
    const FormatCase formats[] = {
        {"256 colours", kFormat256Colours}, {"rgb565", kRgb565Little}, {"xrgb8888 (3-byte pixels)", kXrgbLittle}};
    for (const FormatCase &f : formats) {
        SCOPED_TRACE(f.name);
        const ULONG width = 200, height = 150;
        const WirePicture picture = noise(f.format, width, height);
        const std::vector<UBYTE> tiles = zrleTiles(f.format, picture, {ZrleTile::PlainRle});
        ASSERT_GT(tiles.size(), zrleTiles(f.format, picture, {ZrleTile::Raw}).size());
        Deflater deflater;
        UpdateRunner run(rectangle(width, height, kEncodingZrle, zrleRectangle(deflater, tiles)), f.format, width,
                         height);
        ASSERT_TRUE(run.ready());
        EXPECT_GE(run.update(1), kStatusOk);
        expectPicture(run.framebuffer(), picture);
    }
}

// A block that inflates to more than the rectangle needs: the rest is dropped,
// yet it has gone through the stream, so the next rectangle's data, which
// refers back to it, still decodes.
TEST(StreamingInflate, ExcessDataIsDroppedAndTheStreamStaysInStep) {
    const PixelFormat &format = kXrgbLittle;
    const WirePicture first = noise(format, 40, 30, 1);
    const WirePicture second = first;  // the same pixels: the server's deflate refers back
    Deflater deflater;
    std::vector<UBYTE> pixels = wirePixels(format, first, 0, 0, first.width, first.height);
    pixels.resize(pixels.size() + 5000, 0x5A);  // more than the rectangle takes
    const std::vector<UBYTE> compressed = deflater.compress(pixels);
    RfbBytes bytes;
    bytes.rectangle(0, 0, 40, 30, kEncodingZlibRaw).u32(static_cast<ULONG>(compressed.size())).append(compressed);
    bytes.rectangle(0, 0, 40, 30, kEncodingZlibRaw).append(encodeZlibRaw(deflater, format, second));
    UpdateRunner run(bytes, format, 40, 30);
    ASSERT_TRUE(run.ready());
    EXPECT_GE(run.update(2), kStatusOk);
    expectPicture(run.framebuffer(), second);
}

// Data that inflates to less than the rectangle needs is corrupted, however
// it arrives.
TEST(StreamingInflate, ShortDataIsCorrupted) {
    const PixelFormat &format = kXrgbLittle;
    const WirePicture picture = noise(format, 40, 30);
    Deflater deflater;
    std::vector<UBYTE> pixels = wirePixels(format, picture, 0, 0, 40, 30);
    pixels.resize(pixels.size() - 1);
    const std::vector<UBYTE> compressed = deflater.compress(pixels);
    RfbBytes bytes;
    bytes.rectangle(0, 0, 40, 30, kEncodingZlibRaw).u32(static_cast<ULONG>(compressed.size())).append(compressed);
    for (ULONG piece : {0u, 1u, 9u}) {
        MemorySession session(bytes.bytes, format, 40, 30, piece);
        ASSERT_TRUE(session.ready());
        EXPECT_EQ(session.update(1), kStatusCorruptedData) << piece;
    }
}

struct StreamCase {
    std::string name;
    PixelFormat format;
    ULONG width, height;
    std::vector<UBYTE> bytes;  // the rectangles
    ULONG rectangles;
};

std::vector<StreamCase> streamCases() {
    std::vector<StreamCase> cases;
    {
        // Rows wider than one take, in two rectangles of the running stream.
        Deflater deflater;
        const WirePicture picture = noise(kXrgbLittle, 5000, 3);
        RfbBytes bytes;
        bytes.rectangle(0, 0, 5000, 3, kEncodingZlibRaw).append(encodeZlibRaw(deflater, kXrgbLittle, picture));
        bytes.rectangle(0, 0, 5000, 3, kEncodingZlibRaw).append(encodeZlibRaw(deflater, kXrgbLittle, picture));
        cases.push_back({"ZlibRaw, wide rows", kXrgbLittle, 5000, 3, bytes.bytes, 2});
    }
    {
        Deflater deflater;
        const WirePicture picture = fewColours(kRgb565Little, 300, 200, 12);
        const std::vector<UBYTE> tiles = zrleTiles(
            kRgb565Little, picture, {ZrleTile::Raw, ZrleTile::PlainRle, ZrleTile::PaletteRle, ZrleTile::PackedPalette});
        cases.push_back({"ZRLE, mixed tiles", kRgb565Little, 300, 200,
                         rectangle(300, 200, kEncodingZrle, zrleRectangle(deflater, tiles)), 1});
    }
    {
        HextileStreams streams;
        const WirePicture picture = fewColours(kXrgbLittle, 100, 60, 5);
        const std::vector<UBYTE> data = encodeHextile(
            kXrgbLittle, picture, {HextileTile::Plain, HextileTile::ZlibRaw, HextileTile::Raw, HextileTile::ZlibPlain},
            &streams);
        cases.push_back({"ZlibHex, every tile kind", kXrgbLittle, 100, 60, rectangle(100, 60, kEncodingZlibHex, data), 1});
    }
    {
        TightEncoder encoder;
        const WirePicture wide = fewColours(kRgb888Big, 20000, 2, 40);
        const WirePicture two = fewColours(kRgb888Big, 300, 20, 2);
        const WirePicture many = noise(kRgb888Big, 6000, 3);
        RfbBytes bytes;
        bytes.rectangle(0, 0, 20000, 2, kEncodingTight).append(encoder.encode(kRgb888Big, wide, {TightMethod::kPalette, 1}));
        bytes.rectangle(0, 0, 300, 20, kEncodingTight).append(encoder.encode(kRgb888Big, two, {TightMethod::kPalette, 2}));
        bytes.rectangle(0, 0, 6000, 3, kEncodingTight).append(encoder.encode(kRgb888Big, many, {TightMethod::kCopy, 0}));
        bytes.rectangle(0, 0, 6000, 3, kEncodingTight)
            .append(encoder.encode(kRgb888Big, many, {TightMethod::kGradient, 3}));
        cases.push_back({"Tight, palettes, copy and gradient", kRgb888Big, 20000, 20, bytes.bytes, 4});
    }
    return cases;
}

// The socket and memory in pieces of any size leave the same framebuffer.
TEST(StreamingInflate, MemoryInAnyPiecesDecodesAsTheSocketDoes) {
    for (const StreamCase &c : streamCases()) {
        SCOPED_TRACE(c.name);
        UpdateRunner run(c.bytes, c.format, c.width, c.height);
        ASSERT_TRUE(run.ready());
        ASSERT_GE(run.update(c.rectangles), kStatusOk);
        const std::vector<ULONG> reference = storedPixels(run.framebuffer());
        for (ULONG piece : {0u, 1u, 3u, 1000u}) {
            SCOPED_TRACE("piece " + std::to_string(piece));
            MemorySession session(c.bytes, c.format, c.width, c.height, piece);
            ASSERT_TRUE(session.ready());
            EXPECT_GE(session.update(c.rectangles), kStatusOk);
            EXPECT_EQ(session.left(), 0u);  // every byte taken, none past the end
            EXPECT_EQ(storedPixels(session.framebuffer()), reference);
        }
    }
}

// The whole server-message path runs on memory: type byte, header, update.
TEST(StreamingInflate, ServerMessagesFromMemory) {
    Deflater deflater;
    const WirePicture picture = noise(kXrgbLittle, 70, 10);
    std::vector<UBYTE> bytes = {0, 0, 0, 1};  // FramebufferUpdate, padding, one rectangle
    const std::vector<UBYTE> data = rectangle(70, 10, kEncodingZlibRaw, encodeZlibRaw(deflater, kXrgbLittle, picture));
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(2);  // Bell
    MemorySession session(bytes, kXrgbLittle, 70, 10, 2);
    ASSERT_TRUE(session.ready());
    EXPECT_GE(session.dispatch(), kStatusOk);
    expectPicture(session.framebuffer(), picture);
    EXPECT_EQ(session.dispatch(), kStatusOk);
    EXPECT_EQ(session.dispatch(), kStatusDisconnected);  // the input has ended
}
