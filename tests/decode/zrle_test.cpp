// ZRLE rectangles from a real socket: every tile kind in every pixel format,
// compact pixels, run lengths, tiles at the edges, and data that claims more
// than it has.
#include <gtest/gtest.h>

#include <vector>

#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "base/status.h"
#include "support/decode_cases.h"
#include "support/decoder_session.h"
#include "support/encode_zrle.h"
#include "support/rfb_bytes.h"
#include "support/script_pieces.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

const PixelFormat kXrgbBig = kFormat16MColours;

const FormatCase kFormats[] = {
    {"xrgb8888 little-endian (3-byte pixels)", kXrgbLittle},
    {"16M big-endian (3-byte pixels)", kXrgbBig},
    {"colours in the high bytes (3-byte pixels)", {32, 24, 0, 1, 255, 255, 255, 24, 16, 8}},
    {"depth 32 (4-byte pixels)", {32, 32, 0, 1, 255, 255, 255, 16, 8, 0}},
    {"24 bits little-endian", {24, 24, 0, 1, 255, 255, 255, 16, 8, 0}},
    {"rgb565 little-endian", {16, 16, 0, 1, 31, 63, 31, 11, 5, 0}},
    {"256 colours", kFormat256Colours},
};

const ULONG kColours[] = {0x102030, 0xF0E0D0, 0x20C040, 0xC02080, 0x4040F0, 0xE0E020, 0x00A0A0, 0xA05000,
                          0x808080, 0xFF0000, 0x00FF00, 0x0000FF, 0x603090, 0x30F0F0, 0xF030F0, 0xFFFFFF};

// The sixteen above, then colours spread over the cube for larger palettes.
ULONG colourOf(ULONG index) {
    if (index < 16) return kColours[index];
    return ((index * 53) & 0xFF) << 16 | ((index * 97) & 0xFF) << 8 | ((index * 151) & 0xFF);
}

// 100 x 70: four tiles, 64 x 64, 36 x 64, 64 x 6 and 36 x 6.
enum class Pattern { Noise, OneColourPerTile, Palette, Runs };

WirePicture patternPicture(const PixelFormat &format, Pattern pattern, ULONG colourCount = 16, ULONG width = 100,
                           ULONG height = 70) {
    WirePicture picture(width, height);
    ULONG state = 12345;
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x) {
            ULONG index = 0;
            switch (pattern) {
            case Pattern::Noise:
                state = state * 1103515245u + 12345u;
                index = (state >> 16) % 16;
                break;
            case Pattern::OneColourPerTile: index = (x / 64 + 2 * (y / 64)) % 16; break;
            // Every tile, the 36 x 6 one too, holds all colourCount colours.
            case Pattern::Palette: index = (x / 3 + y + 5 * (x / 64)) % colourCount; break;
            // Bands five rows high (runs longer than 255 in a full tile) with
            // single-pixel specks.
            case Pattern::Runs: index = (x % 17 == 0 && y % 3 == 0) ? 7 : (y / 5) % 5; break;
            }
            picture.at(x, y) = pixelValueOf(format, colourOf(index));
        }
    return picture;
}

struct KindCase {
    const char *name;
    std::vector<ZrleTile> kinds;
    Pattern pattern;
    ULONG colours;
};

const KindCase kKinds[] = {
    {"raw", {ZrleTile::Raw}, Pattern::Noise, 16},
    {"solid", {ZrleTile::Solid}, Pattern::OneColourPerTile, 16},
    {"solid as a palette of one", {ZrleTile::SolidPalette}, Pattern::OneColourPerTile, 16},
    {"packed palette, 2 colours, 1 bit", {ZrleTile::PackedPalette}, Pattern::Palette, 2},
    {"packed palette, 3 colours, 2 bits", {ZrleTile::PackedPalette}, Pattern::Palette, 3},
    {"packed palette, 4 colours, 2 bits", {ZrleTile::PackedPalette}, Pattern::Palette, 4},
    {"packed palette, 5 colours, 4 bits", {ZrleTile::PackedPalette}, Pattern::Palette, 5},
    {"packed palette, 16 colours, 4 bits", {ZrleTile::PackedPalette}, Pattern::Palette, 16},
    {"packed palette, 40 colours, a byte each", {ZrleTile::PackedPalette}, Pattern::Palette, 40},
    {"plain run-length", {ZrleTile::PlainRle}, Pattern::Runs, 16},
    {"palette run-length", {ZrleTile::PaletteRle}, Pattern::Runs, 16},
    {"palette run-length of noise", {ZrleTile::PaletteRle}, Pattern::Noise, 16},
    {"each tile another kind", {ZrleTile::PaletteRle, ZrleTile::Raw, ZrleTile::PlainRle, ZrleTile::PackedPalette},
     Pattern::Runs, 16},
};

void expectPictureAt(const Framebuffer &fb, const WirePicture &picture, ULONG left, ULONG top) {
    for (ULONG y = 0; y < fb.height; ++y)
        for (ULONG x = 0; x < fb.width; ++x) {
            const bool inside = x >= left && x < left + picture.width && y >= top && y < top + picture.height;
            const ULONG expected =
                inside ? convertPixel(&fb, picture.at(x - left, y - top), fb.wireBytesPerPixel) : 0;
            ASSERT_EQ(storedAt(fb, x, y), expected) << x << "," << y;
        }
}

std::vector<UBYTE> zrleRectangleAt(ULONG x, ULONG y, ULONG width, ULONG height, const std::vector<UBYTE> &data) {
    return RfbBytes().rectangle(x, y, width, height, kEncodingZrle).append(data).bytes;
}

// Decodes uncompressed tile data, deflated here, as one rectangle at (0, 0)
// of a framebuffer of the rectangle's size.
struct TileRun {
    std::vector<ULONG> pixels;
    LONG status;
};

TileRun decodeTiles(const PixelFormat &format, ULONG width, ULONG height, const std::vector<UBYTE> &tiles) {
    Deflater deflater;
    UpdateRunner run(zrleRectangleAt(0, 0, width, height, zrleRectangle(deflater, tiles)), format, width, height);
    EXPECT_TRUE(run.ready());
    DecoderSession session(run.context());
    TileRun result;
    result.status = run.update(1);
    result.pixels = storedPixels(run.framebuffer());
    return result;
}

}  // namespace

TEST(ZrleDecoder, EveryTileKindInEveryFormatDecodesToThePicture) {
    for (const FormatCase &format : kFormats) {
        for (const KindCase &kind : kKinds) {
            SCOPED_TRACE(testing::Message() << format.name << ", " << kind.name);
            const WirePicture picture = patternPicture(format.format, kind.pattern, kind.colours);
            Deflater deflater;
            UpdateRunner run(zrleRectangleAt(3, 2, 100, 70, encodeZrle(deflater, format.format, picture, kind.kinds)),
                             format.format, 110, 80);
            ASSERT_TRUE(run.ready());
            DecoderSession session(run.context());
            EXPECT_GT(run.update(1), 0);
            expectPictureAt(run.framebuffer(), picture, 3, 2);
        }
    }
}

TEST(ZrleDecoder, StreamRunsOnAcrossRectanglesAndBytesArriveInPieces) {
    const WirePicture first = patternPicture(kXrgbLittle, Pattern::Runs);
    const WirePicture second = patternPicture(kXrgbLittle, Pattern::Palette, 5);
    const std::vector<ZrleTile> kinds = kKinds[sizeof kKinds / sizeof kKinds[0] - 1].kinds;
    Deflater deflater;
    std::vector<UBYTE> bytes = zrleRectangleAt(0, 0, 100, 70, encodeZrle(deflater, kXrgbLittle, first, kinds));
    const std::vector<UBYTE> more = zrleRectangleAt(100, 0, 100, 70, encodeZrle(deflater, kXrgbLittle, second, kinds));
    bytes.insert(bytes.end(), more.begin(), more.end());

    UpdateRunner run(inPieces(bytes, 13), kXrgbLittle, 200, 70);
    ASSERT_TRUE(run.ready());
    DecoderSession session(run.context());
    EXPECT_GT(run.update(2), 0);
    for (ULONG y = 0; y < 70; ++y)
        for (ULONG x = 0; x < 100; ++x) {
            ASSERT_EQ(storedAt(run.framebuffer(), x, y), first.at(x, y));
            ASSERT_EQ(storedAt(run.framebuffer(), 100 + x, y), second.at(x, y));
        }
}

TEST(ZrleDecoder, CompactPixelBytesGiveTheStoredColour) {
    // One raw 1 x 1 tile: subencoding 0, then the pixel's bytes on the wire.
    struct Case {
        const char *name;
        PixelFormat format;
        std::vector<UBYTE> pixel;
    } const cases[] = {
        {"big-endian, three bytes", kXrgbBig, {0x12, 0x34, 0x56}},
        {"little-endian, three bytes", kXrgbLittle, {0x56, 0x34, 0x12}},
        {"colours in the high bytes, little-endian", {32, 24, 0, 1, 255, 255, 255, 24, 16, 8}, {0x56, 0x34, 0x12}},
        {"colours in the high bytes, big-endian", {32, 24, 1, 1, 255, 255, 255, 24, 16, 8}, {0x12, 0x34, 0x56}},
        {"depth 32 keeps four bytes", {32, 32, 0, 1, 255, 255, 255, 16, 8, 0}, {0x56, 0x34, 0x12, 0x00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UBYTE> tile = {0x00};
        tile.insert(tile.end(), c.pixel.begin(), c.pixel.end());
        const TileRun result = decodeTiles(c.format, 1, 1, tile);
        EXPECT_GT(result.status, 0);
        EXPECT_EQ(result.pixels, std::vector<ULONG>{0x00123456});
    }
}

TEST(ZrleDecoder, RunLengthFFFF03IsFiveHundredFourteenPixels) {
    // 64 x 9 = 576 pixels: red for FF FF 03 (1 + 255 + 255 + 3 = 514), then
    // blue for the remaining 62 (0x3D).
    const std::vector<UBYTE> tile = {0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x03, 0xFF, 0x00, 0x00, 0x3D};
    const TileRun result = decodeTiles(kXrgbLittle, 64, 9, tile);
    EXPECT_GT(result.status, 0);
    ASSERT_EQ(result.pixels.size(), 576u);
    for (size_t i = 0; i < result.pixels.size(); ++i)
        ASSERT_EQ(result.pixels[i], i < 514 ? 0x00FF0000u : 0x000000FFu) << i;
}

TEST(ZrleDecoder, PackedRowsStartOnAByteAndIgnoreTheirLastBits) {
    // Two colours, 10 pixels wide: two bytes a row, whose low 6 bits of the
    // second byte are padding (set here, and ignored).
    const std::vector<UBYTE> tile = {0x02, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,  // palette: blue, red
                                     0xAA, 0xBF,                                // 1010101010 + padding
                                     0x55, 0x7F};                               // 0101010101 + padding
    const TileRun result = decodeTiles(kXrgbLittle, 10, 2, tile);
    EXPECT_GT(result.status, 0);
    for (ULONG i = 0; i < 20; ++i) {
        const bool red = ((i % 10) % 2 == 0) == (i < 10);
        ASSERT_EQ(result.pixels[i], red ? 0x00FF0000u : 0x000000FFu) << i;
    }
}

TEST(ZrleDecoder, DataClaimingMoreThanItHasIsCorrupted) {
    // Tiles of an 8 x 2 rectangle (one tile, 16 pixels), 3-byte pixels.
    const std::vector<UBYTE> red = {0x00, 0x00, 0xFF}, blue = {0xFF, 0x00, 0x00};
    auto tile = [](std::initializer_list<std::vector<UBYTE>> parts) {
        std::vector<UBYTE> bytes;
        for (const std::vector<UBYTE> &part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    std::vector<UBYTE> shortRaw = {0x00};
    for (int i = 0; i < 15; ++i) shortRaw.insert(shortRaw.end(), red.begin(), red.end());
    // 17 colours: a byte an index, the last pixel's naming an 18th.
    std::vector<UBYTE> byteIndices = {0x11};
    for (int i = 0; i < 17; ++i) byteIndices.insert(byteIndices.end(), red.begin(), red.end());
    for (int i = 0; i < 15; ++i) byteIndices.push_back(UBYTE(i));
    byteIndices.push_back(17);
    struct Case {
        const char *name;
        std::vector<UBYTE> tiles;
    } const cases[] = {
        {"nothing inflated", {}},
        {"raw tile one pixel short", shortRaw},
        {"palette cut short", tile({{0x05}, red, blue})},
        {"packed rows missing", tile({{0x02}, red, blue, {0xFF}})},
        {"packed index beyond the palette", tile({{0x03}, red, blue, blue, {0xFF, 0xFF, 0xFF, 0xFF}})},
        {"index byte beyond the palette", byteIndices},
        {"plain run past the tile", tile({{0x80}, red, {16}})},
        {"plain runs short of the tile", tile({{0x80}, red, {14}})},
        {"run length continues past the data", tile({{0x80}, red, {0xFF}})},
        {"palette run past the tile", tile({{0x82}, red, blue, {0x80, 16}})},
        {"palette run index beyond the palette", tile({{0x82}, red, blue, {0x85, 14}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeTiles(kXrgbLittle, 8, 2, c.tiles).status, kStatusCorruptedData);
    }
    // 70 wide is two tiles; the second never comes.
    EXPECT_EQ(decodeTiles(kXrgbLittle, 70, 2, tile({{0x01}, red})).status, kStatusCorruptedData);
    // Bytes that are not zlib data.
    UpdateRunner run(zrleRectangleAt(0, 0, 8, 2, RfbBytes().u32(4).u32(0xDEADBEEF).bytes), kXrgbLittle, 8, 2);
    ASSERT_TRUE(run.ready());
    DecoderSession session(run.context());
    EXPECT_EQ(run.update(1), kStatusCorruptedData);
}

TEST(ZrleDecoder, DataCutShortAnywhereFails) {
    // 70 x 66: tiles of 64 x 64, 6 x 64, 64 x 2 and 6 x 2, each another kind.
    const WirePicture picture = patternPicture(kXrgbLittle, Pattern::Runs, 16, 70, 66);
    Deflater deflater;
    const std::vector<UBYTE> bytes = zrleRectangleAt(
        0, 0, 70, 66,
        encodeZrle(deflater, kXrgbLittle, picture,
                   {ZrleTile::PaletteRle, ZrleTile::PackedPalette, ZrleTile::PlainRle, ZrleTile::Raw}));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << bytes.size());
        UpdateRunner run(std::vector<UBYTE>(bytes.begin(), bytes.begin() + cut), kXrgbLittle, 70, 66);
        ASSERT_TRUE(run.ready());
        DecoderSession session(run.context());
        ASSERT_LE(run.update(1), 0);
    }
}
