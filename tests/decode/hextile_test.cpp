// Hextile and ZlibHex rectangles from a real socket: every tile kind decoded
// to the exact picture, the colours carried from tile to tile, and broken or
// cut-short data ending in a failure status.
#include <gtest/gtest.h>

#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "support/decode_cases.h"
#include "support/decoder_session.h"
#include "support/encode_hextile.h"
#include "support/rfb_bytes.h"
#include "support/script_pieces.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

const FormatCase kFormats[] = {
    {"xrgb8888 little-endian", kXrgbLittle},
    {"16M big-endian", kFormat16MColours},
    {"rgb565 little-endian", kRgb565Little},
    {"256 colours", kFormat256Colours},
};

// 40 x 20: tiles 16, 16 and 8 wide in rows of 16 and 4. The first tile has
// one-colour subrectangles, the second is plain background (so a plain tile
// sends nothing but its subencoding), the third has subrectangles of two
// colours, the second row a new background, a rectangle and some noise.
WirePicture tilePicture(const PixelFormat &format) {
    const ULONG a = pixelValueOf(format, 0x204080), b = pixelValueOf(format, 0xE0C020),
                c = pixelValueOf(format, 0x20E040), d = pixelValueOf(format, 0x8000A0);
    WirePicture picture(40, 20, a);
    for (ULONG y = 2; y < 6; ++y)
        for (ULONG x = 3; x < 9; ++x) picture.at(x, y) = b;
    for (ULONG y = 0; y < 16; ++y) picture.at(33, y) = b;
    for (ULONG x = 32; x < 40; ++x) picture.at(x, 9) = c;
    for (ULONG y = 16; y < 20; ++y)
        for (ULONG x = 0; x < 40; ++x) picture.at(x, y) = d;
    for (ULONG x = 18; x < 22; ++x) picture.at(x, 17) = c;
    for (ULONG x = 32; x < 40; ++x) picture.at(x, 16 + x % 4) = (x % 3 == 0) ? a : b;
    return picture;
}

struct KindsCase {
    const char *name;
    LONG encoding;
    std::vector<HextileTile> kinds;
};

const std::vector<KindsCase> kKinds = {
    {"raw", kEncodingHextile, {HextileTile::Raw}},
    {"plain", kEncodingHextile, {HextileTile::Plain}},
    {"plain and raw", kEncodingHextile, {HextileTile::Plain, HextileTile::Raw}},
    {"zlib raw", kEncodingZlibHex, {HextileTile::ZlibRaw}},
    {"zlib plain", kEncodingZlibHex, {HextileTile::ZlibPlain}},
    // Colours carry across every kind of tile in one rectangle.
    {"all mixed", kEncodingZlibHex,
     {HextileTile::Plain, HextileTile::ZlibRaw, HextileTile::ZlibPlain, HextileTile::Raw, HextileTile::ZlibPlain}},
};

std::vector<UBYTE> hextileRectangle(const PixelFormat &format, const WirePicture &picture, const KindsCase &kinds,
                                    ULONG x, ULONG y, HextileStreams *streams) {
    return RfbBytes()
        .rectangle(x, y, picture.width, picture.height, kinds.encoding)
        .append(encodeHextile(format, picture, kinds.kinds, streams))
        .bytes;
}

// A Hextile rectangle of 32 x 16 (two tiles) at (0, 0) of a 32 x 16
// framebuffer whose every pixel starts as kBefore.
constexpr ULONG kBefore = 0x00777777;
constexpr ULONG kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF;

std::vector<ULONG> decodeTwoTiles(const RfbBytes &tiles) {
    UpdateRunner run(RfbBytes().rectangle(0, 0, 32, 16, kEncodingHextile).append(tiles.bytes), kXrgbLittle, 32, 16);
    EXPECT_TRUE(run.ready());
    fillRect(&run.framebuffer(), 0, 0, 32, 16, kBefore);
    EXPECT_GT(run.update(1), 0);
    return storedPixels(run.framebuffer());
}

// The expected framebuffer of decodeTwoTiles: each tile one colour.
std::vector<ULONG> twoTiles(ULONG left, ULONG right) {
    std::vector<ULONG> pixels(32 * 16);
    for (ULONG i = 0; i < pixels.size(); ++i) pixels[i] = (i % 32) < 16 ? left : right;
    return pixels;
}

}  // namespace

TEST(HextileDecoder, EveryTileKindInEveryFormatDecodesToThePicture) {
    for (const FormatCase &format : kFormats) {
        for (const KindsCase &kinds : kKinds) {
            SCOPED_TRACE(testing::Message() << format.name << ", " << kinds.name);
            const WirePicture picture = tilePicture(format.format);
            HextileStreams streams;
            UpdateRunner run(hextileRectangle(format.format, picture, kinds, 5, 3, &streams), format.format, 50, 30);
            ASSERT_TRUE(run.ready());
            DecoderSession session(run.context());
            EXPECT_GT(run.update(1), 0);
            EXPECT_EQ(storedPixels(run.framebuffer()), expectedPixels(run.framebuffer(), picture, 5, 3));
        }
    }
}

TEST(HextileDecoder, StreamsRunOnAcrossRectanglesAndBytesArriveInPieces) {
    // Two ZlibHex rectangles through the same two streams, delivered a few
    // bytes at a time: the second rectangle's zlib tiles only inflate if the
    // first one's left the streams where the server's are.
    const KindsCase &mixed = kKinds.back();
    const WirePicture picture = tilePicture(kXrgbLittle);
    HextileStreams streams;
    std::vector<UBYTE> bytes = hextileRectangle(kXrgbLittle, picture, mixed, 0, 0, &streams);
    const std::vector<UBYTE> second = hextileRectangle(kXrgbLittle, picture, mixed, 40, 20, &streams);
    bytes.insert(bytes.end(), second.begin(), second.end());

    UpdateRunner run(inPieces(bytes, 7), kXrgbLittle, 80, 40);
    ASSERT_TRUE(run.ready());
    DecoderSession session(run.context());
    EXPECT_GT(run.update(2), 0);
    for (ULONG y = 0; y < picture.height; ++y)
        for (ULONG x = 0; x < picture.width; ++x) {
            ASSERT_EQ(storedAt(run.framebuffer(), x, y), picture.at(x, y));
            ASSERT_EQ(storedAt(run.framebuffer(), 40 + x, 20 + y), picture.at(x, y));
        }
}

TEST(HextileDecoder, TileWithNoBitsUsesTheCarriedBackgroundStartingAtZero) {
    // Tile 1: subencoding 0 in the first tile fills with 0. Tile 2:
    // background and any-subrects with a count of 0 fills with the background.
    const std::vector<ULONG> pixels =
        decodeTwoTiles(RfbBytes().u8(0x00).u8(0x0A).pixel(kXrgbLittle, kGreen).u8(0));
    EXPECT_EQ(pixels, twoTiles(0, kGreen));
}

TEST(HextileDecoder, RawTileReadsNoBackgroundAndLeavesTheCarriedOne) {
    // Bits 0 and 1: a raw tile of 256 pixels, no background PIXEL before them.
    // The next tile (no bits) therefore still fills with the initial 0.
    RfbBytes tiles;
    tiles.u8(0x03);
    for (int i = 0; i < 256; ++i) tiles.pixel(kXrgbLittle, kBlue);
    tiles.u8(0x00);
    EXPECT_EQ(decodeTwoTiles(tiles), twoTiles(kBlue, 0));
}

TEST(HextileDecoder, ColouredSubrectangleBecomesTheForegroundOfLaterTiles) {
    // Tile 1: background red, one coloured subrectangle in blue covering the
    // tile. Tile 2: any-subrects only, one uncoloured subrectangle covering
    // the tile: it is drawn in the last subrectangle colour, blue.
    RfbBytes tiles;
    tiles.u8(0x1A).pixel(kXrgbLittle, kRed).u8(1).pixel(kXrgbLittle, kBlue).u8(0x00).u8(0xFF);
    tiles.u8(0x08).u8(1).u8(0x00).u8(0xFF);
    EXPECT_EQ(decodeTwoTiles(tiles), twoTiles(kBlue, kBlue));
}

TEST(HextileDecoder, SubrectanglePositionIsRelativeToItsTile) {
    // Rectangle at (100, 50), second tile at (16, 0) of it: bytes 0x3A 0x21
    // are x 3, y 10, 3 x 2 pixels, so (119, 60) to (121, 61).
    RfbBytes bytes;
    bytes.rectangle(100, 50, 32, 16, kEncodingHextile);
    bytes.u8(0x02).pixel(kXrgbLittle, kRed);                           // tile 1: background red
    bytes.u8(0x0C).pixel(kXrgbLittle, kGreen).u8(1).u8(0x3A).u8(0x21);  // tile 2: green subrectangle
    UpdateRunner run(bytes, kXrgbLittle, 140, 80);
    ASSERT_TRUE(run.ready());
    EXPECT_GT(run.update(1), 0);
    for (ULONG y = 50; y < 66; ++y)
        for (ULONG x = 116; x < 132; ++x) {
            const bool inside = x >= 119 && x <= 121 && y >= 60 && y <= 61;
            ASSERT_EQ(storedAt(run.framebuffer(), x, y), inside ? kGreen : kRed) << x << "," << y;
        }
}

TEST(HextileDecoder, BrokenDataIsCorrupted) {
    // Each is the data of a 16 x 16 ZlibHex rectangle at (16, 16) of a 32 x 32
    // framebuffer, 4-byte pixels (the read buffer holds 3090 bytes).
    Deflater tileStream;
    const std::vector<UBYTE> shortTile = tileStream.compress({0x11, 0x22, 0x33, 0x00, 5});  // count 5, no subrects
    Deflater rawStream;
    const std::vector<UBYTE> shortRaw = rawStream.compress(std::vector<UBYTE>(100, 0x44));  // 25 of 256 pixels
    struct Case {
        const char *name;
        RfbBytes data;
    } const cases[] = {
        // Not followed by its data: refused before any of it is read.
        {"compressed length beyond the read buffer", RfbBytes().u8(0x20).u16(3091)},
        {"zlib raw tile that does not inflate", RfbBytes().u8(0x20).u16(4).u32(0xDEADBEEF)},
        {"zlib plain tile that does not inflate", RfbBytes().u8(0x42).u16(4).u32(0xDEADBEEF)},
        {"zlib plain tile shorter than its subrectangles",
         RfbBytes().u8(0x4A).u16(static_cast<ULONG>(shortTile.size())).append(shortTile)},
        {"zlib raw tile shorter than the tile",
         RfbBytes().u8(0x20).u16(static_cast<ULONG>(shortRaw.size())).append(shortRaw)},
        // x 15 of the tile at 16 is framebuffer column 31; 2 wide passes it.
        {"subrectangle past the framebuffer", RfbBytes().u8(0x0C).pixel(kXrgbLittle, kRed).u8(1).u8(0xF0).u8(0x10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRunner run(RfbBytes().rectangle(16, 16, 16, 16, kEncodingZlibHex).append(c.data.bytes), kXrgbLittle,
                         32, 32);
        ASSERT_TRUE(run.ready());
        DecoderSession session(run.context());
        EXPECT_EQ(run.update(1), kStatusCorruptedData);
    }
}

TEST(HextileDecoder, DataCutShortAnywhereFails) {
    // 20 x 18: a full tile, a 4-wide one, and two 2-high ones, of every kind.
    const KindsCase &mixed = kKinds.back();
    WirePicture picture(20, 18);
    const WirePicture big = tilePicture(kXrgbLittle);
    for (ULONG y = 0; y < 18; ++y)
        for (ULONG x = 0; x < 20; ++x) picture.at(x, y) = big.at(x + 14, y);
    HextileStreams streams;
    const std::vector<UBYTE> bytes = hextileRectangle(kXrgbLittle, picture, mixed, 0, 0, &streams);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << bytes.size());
        UpdateRunner run(std::vector<UBYTE>(bytes.begin(), bytes.begin() + cut), kXrgbLittle, 20, 18);
        ASSERT_TRUE(run.ready());
        DecoderSession session(run.context());
        ASSERT_LE(run.update(1), 0);
    }
}
