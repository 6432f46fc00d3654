// The Tight decoder without JPEG: fill, copy, palette and gradient on every
// kind of pixel format, the four streams and their resets, the compact length,
// and what a damaged or cut-short rectangle does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/tight.h"
#include "rfb/encodings.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "support/decode_cases.h"
#include "support/encode_basic.h"
#include "support/encode_tight.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

// Builds Tight rectangles, plays them to the decoder over a connection and checks the framebuffer
// or the returned status. Pictures from pictureOf pass through a TightEncoder into an RfbBytes
// buffer, and an UpdateRunner then decodes as many rectangles as its update call names;
// rawReference sends the same picture as Raw to get the expected pixels. Hand-written byte
// fixtures check the wire format without relying on the encoder. Encoder and decoder both carry
// zlib state from one rectangle to the next, so an encoder must live exactly as long as the
// connection it feeds, and its output must be sent in the order it was made.
constexpr ULONG kWidth = 48;
constexpr ULONG kHeight = 32;

PixelFormat trueColour(UBYTE bits, UBYTE depth, UBYTE bigEndian, UWORD redMax, UWORD greenMax, UWORD blueMax,
                       UBYTE redShift, UBYTE greenShift, UBYTE blueShift) {
    return PixelFormat{bits, depth, bigEndian, 1, redMax, greenMax, blueMax, redShift, greenShift, blueShift};
}

// With shifts 16, 8 and 0 a pixel value reads as 0xRRGGBB, so fixtures can compare against plain
// hex colours.
const PixelFormat kRgb888 = trueColour(32, 24, 1, 255, 255, 255, 16, 8, 0);

// Only 32-bit pixels of depth 24 with all maxima 255 shrink to three bytes on the wire. The depth
// 32 entry differs from the second one in depth alone and must keep all four bytes.
const FormatCase kFormats[] = {
    {"32-bit 8-8-8 big-endian, three-byte pixels", kRgb888},
    {"32-bit 8-8-8 little-endian, three-byte pixels", trueColour(32, 24, 0, 255, 255, 255, 16, 8, 0)},
    // Three-byte pixels are red, green, blue whatever the format's shifts.
    {"32-bit red low, blue high, three-byte pixels", trueColour(32, 24, 0, 255, 255, 255, 0, 8, 16)},
    {"32-bit depth 32, four-byte pixels", trueColour(32, 32, 0, 255, 255, 255, 16, 8, 0)},
    {"24-bit packed", trueColour(24, 24, 1, 255, 255, 255, 16, 8, 0)},
    {"16-bit 5-6-5 little-endian", trueColour(16, 16, 0, 31, 63, 31, 11, 5, 0)},
    {"16-bit 5-5-5 big-endian", trueColour(16, 15, 1, 31, 31, 31, 10, 5, 0)},
    {"8-bit 3-3-2", trueColour(8, 8, 1, 7, 7, 3, 5, 2, 0)},
};

// A deterministic picture: a smooth ramp with speckles (gradient and copy), or
// exactly `colours` different values (palette, fill).
WirePicture pictureOf(const PixelFormat &format, ULONG width, ULONG height, ULONG colours) {
    WirePicture picture(width, height);
    // The seed is fixed, so the Tight run and the Raw reference see the same speckles and a
    // failure repeats exactly.
    ULONG seed = 12345;
    for (ULONG y = 0; y < height; ++y) {
        for (ULONG x = 0; x < width; ++x) {
            seed = seed * 1103515245U + 12345U;
            ULONG rgb;
            if (colours == 0) {
                // The divisor falls back to 1 for a picture one pixel wide or high, which would
                // otherwise divide by zero. About one pixel in five gets a pseudo-random blue, the
                // others 0x40, so gradient differences are not all small.
                rgb = ((x * 255 / (width > 1 ? width - 1 : 1)) << 16) | ((y * 255 / (height > 1 ? height - 1 : 1)) << 8) |
                      ((seed >> 16) % 5 == 0 ? (seed >> 8) & 0xFF : 0x40);
            } else {
                // Colours are dealt out in turn along the rows, so each one appears once the
                // picture has at least that many pixels.
                const ULONG index = (x + y * width) % colours;
                // The multiplier is odd, so different indices stay different in the low 24 bits.
                // Narrow formats can still merge them, which is why the values are counted below.
                rgb = ((index + 1) * 0x3B5D1F) & 0xFFFFFF;
            }
            picture.at(x, y) = pixelValueOf(format, rgb);
        }
    }
    if (colours != 0) {
        // Distinct in this format too: a narrow format could merge two.
        std::vector<ULONG> seen;
        for (ULONG value : picture.values)
            if (std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
        // A picture with fewer pixels than colours can only show one colour per pixel, hence the
        // smaller of the two counts.
        EXPECT_EQ(seen.size(), std::min<size_t>(colours, picture.values.size())) << "picture colours";
    }
    return picture;
}

// What the framebuffer holds after the same picture arrives as Raw at (x, y).
std::vector<ULONG> rawReference(const PixelFormat &format, const WirePicture &picture, ULONG x, ULONG y) {
    RfbBytes bytes;
    bytes.rectangle(x, y, picture.width, picture.height, kEncodingRaw).append(encodeRaw(format, picture));
    UpdateRunner run(bytes, format, kWidth, kHeight);
    EXPECT_TRUE(run.ready());
    EXPECT_GE(run.update(1), kStatusOk);
    return storedPixels(run.framebuffer());
}

// The streams and the palette belong to the connection: each run is one.
class TightTest : public ::testing::Test {};

struct MethodCase {
    const char *name;
    // The initialisers give method, stream, mask of streams to reset, and whether a filter byte is
    // sent, in that order; what is left out takes its default.
    TightRequest request;
    ULONG colours;  // 0: the ramp
};

const MethodCase kMethods[] = {
    {"fill", {TightMethod::kFill}, 1},
    {"copy", {TightMethod::kCopy}, 0},
    {"copy without a filter byte, stream 3", {TightMethod::kCopy, 3, 0, false}, 0},
    {"palette of 2, stream 1", {TightMethod::kPalette, 1}, 2},
    {"palette of 1", {TightMethod::kPalette, 2}, 1},
    {"palette of 17, stream 2", {TightMethod::kPalette, 2}, 17},
    {"palette of 256", {TightMethod::kPalette, 0}, 256},
    {"gradient", {TightMethod::kGradient}, 0},
    {"gradient, stream 3", {TightMethod::kGradient, 3}, 0},
};

// A 3 x 1 copy is 9 bytes with three-byte pixels but 12 with four-byte ones, so one size falls on
// both sides of the zlib limit depending on the format.
struct SizeCase {
    ULONG width, height;
};

// Small ones go without zlib (under 12 bytes); 10 wide pads its bitmap rows.
const SizeCase kSizes[] = {{1, 1}, {3, 1}, {10, 3}, {37, 19}, {48, 32}};

}  // namespace

TEST_F(TightTest, EveryBasicMethodGivesWhatRawGives) {
    for (const FormatCase &f : kFormats) {
        for (const MethodCase &m : kMethods) {
            for (const SizeCase &size : kSizes) {
                // A palette cannot have more colours than the rectangle has pixels: 17 colours on
                // 3 x 1 become 3. The ramp's 0 stays 0.
                const ULONG colours =
                    std::min<ULONG>(m.colours, size.width * size.height);
                // 256 colours need 256 pixels, which leaves 37 x 19 and 48 x 32. An 8-bit format
                // has just 256 values in all, too few to count on the generated colours staying
                // distinct.
                if (m.colours == 256 && (size.width * size.height < 256 || f.format.bitsPerPixel == 8)) continue;
                SCOPED_TRACE(std::string(f.name) + ", " + m.name + ", " + std::to_string(size.width) + "x" +
                             std::to_string(size.height));
                const WirePicture picture =
                    pictureOf(f.format, size.width, size.height, m.request.method == TightMethod::kFill ? 1 : colours);
                // The rectangle sits in the bottom right corner, 1 x 1 at (47, 31), so a wrong
                // offset or a row too many cannot land on matching pixels unnoticed.
                const ULONG x = kWidth - size.width, y = kHeight - size.height;
                // Made anew for each case because each UpdateRunner is a new connection, whose
                // inflate streams start empty.
                TightEncoder encoder;
                RfbBytes bytes;
                bytes.rectangle(x, y, size.width, size.height, kEncodingTight)
                    .append(encoder.encode(f.format, picture, m.request));
                UpdateRunner run(bytes, f.format, kWidth, kHeight);
                ASSERT_TRUE(run.ready());
                EXPECT_GE(run.update(1), kStatusOk);
                EXPECT_EQ(storedPixels(run.framebuffer()), rawReference(f.format, picture, x, y));
            }
        }
    }
}

TEST_F(TightTest, StreamsRunOnAcrossRectanglesAndResetsRestartThem) {
    const PixelFormat &format = kRgb888;
    const WirePicture picture = pictureOf(format, 20, 10, 0);
    const WirePicture indexed = pictureOf(format, 20, 10, 17);
    TightEncoder encoder;
    RfbBytes bytes;
    // One encoder and one buffer serve all calls, so the order of the calls is the order in which
    // the zlib streams advance.
    auto add = [&](ULONG x, ULONG y, const WirePicture &p, const TightRequest &request) {
        bytes.rectangle(x, y, p.width, p.height, kEncodingTight).append(encoder.encode(format, p, request));
    };
    // The same pixels twice on one stream: the second rectangle is mostly
    // references into the first one's data.
    add(0, 0, picture, {TightMethod::kCopy, 0});
    add(20, 0, picture, {TightMethod::kCopy, 0});
    add(0, 10, indexed, {TightMethod::kPalette, 1});
    add(20, 10, picture, {TightMethod::kGradient, 2});
    // All four restarted, stream 0 used at once afresh.
    add(0, 20, picture, {TightMethod::kCopy, 0, 0x0F});
    // Only stream 2 restarted: stream 1 keeps its dictionary.
    add(20, 20, indexed, {TightMethod::kPalette, 1, 0x04});
    // Stream 2 last carried data before the resets, so this data opens a new zlib stream although
    // its own control byte asks for no reset. It redraws the same picture over the first tile, so
    // the expected pixels stay as they were.
    add(0, 0, picture, {TightMethod::kGradient, 2});

    UpdateRunner run(bytes, format, kWidth, kHeight);
    ASSERT_TRUE(run.ready());
    ASSERT_GE(run.update(7), kStatusOk);
    const Framebuffer &fb = run.framebuffer();
    for (ULONG y = 0; y < 30; ++y) {
        for (ULONG x = 0; x < 40; ++x) {
            // The rectangles form six 20 x 10 tiles, and this picks the picture each one shows.
            // For (25, 27) both coordinates are at least 20, so the pixel is indexed.at(5, 7).
            const WirePicture &source = (y >= 10 && y < 20 && x < 20) || (y >= 20 && x >= 20) ? indexed : picture;
            ASSERT_EQ(storedAt(fb, x, y), source.at(x % 20, y % 10) & 0xFFFFFF) << x << "," << y;
        }
    }
}

TEST_F(TightTest, AStreamTheServerRestartedWithoutTheResetBitIsCorrupt) {
    const WirePicture picture = pictureOf(kRgb888, 20, 10, 0);
    // Two encoders stand for a server that began its stream again without saying so. The decoder
    // is still inside the first stream and takes the new header for compressed data.
    TightEncoder first, second;
    RfbBytes bytes;
    bytes.rectangle(0, 0, 20, 10, kEncodingTight).append(first.encode(kRgb888, picture, {TightMethod::kCopy, 0}));
    // A fresh zlib header in the middle of our stream 0.
    bytes.rectangle(0, 0, 20, 10, kEncodingTight).append(second.encode(kRgb888, picture, {TightMethod::kCopy, 0}));
    UpdateRunner run(bytes, kRgb888, kWidth, kHeight);
    ASSERT_TRUE(run.ready());
    EXPECT_EQ(run.update(2), kStatusCorruptedData);
}

// In the palette fixture 0x01 after the filter id means two colours, the count less one. The row
// 0x80 0x40 has bits 1 and 9 of ten set counting from 1 and 10, so its first and last pixels are
// colour 1. In the wrapping gradient, 0xFF + 0x02 gives 0x01 and 0x10 + 0xFF gives 0x0F.
TEST_F(TightTest, ByteFixtures) {
    struct Fixture {
        const char *name;
        PixelFormat format;
        std::vector<UBYTE> data;  // after the rectangle header
        ULONG width, height;
        std::vector<ULONG> stored;  // the rectangle's pixels, row by row, at (0, 0)
    };
    const PixelFormat bgr = trueColour(32, 24, 0, 255, 255, 255, 0, 8, 16);
    const PixelFormat rgb565 = trueColour(16, 16, 0, 31, 63, 31, 11, 5, 0);
    const Fixture fixtures[] = {
        {"fill, three bytes",
         kRgb888, {0x80, 0x12, 0x34, 0x56}, 2, 2, {0x123456, 0x123456, 0x123456, 0x123456}},
        {"fill, three bytes, red low in the format",
         bgr, {0x80, 0x12, 0x34, 0x56}, 1, 1, {0x123456}},
        {"fill, 5-6-5 little-endian", rgb565, {0x80, 0x1F, 0xF8}, 1, 1, {0xF81F}},
        // 2 x 1 at three bytes a pixel is 6 bytes: no zlib, no length.
        {"copy, control 0 (stream 0, no filter byte)",
         kRgb888, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 2, 1, {0x112233, 0x445566}},
        // Control 0xA0: not fill (8) or JPEG (9), so basic on stream 2, and
        // bit 6 is clear: no filter byte.
        {"control 0xA0 is copy on stream 2", kRgb888, {0xA0, 0x01, 0x02, 0x03}, 1, 1, {0x010203}},
        {"copy, red low in the format", bgr, {0x40, 0x00, 0xAA, 0xBB, 0xCC}, 1, 1, {0xAABBCC}},
        // Two colours, 10 pixels wide: two bytes a row; a 1 bit is colour 1.
        {"palette of 2, 10 wide",
         kRgb888,
         {0x40, 0x01, 0x01, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x80, 0x40, 0x7F, 0x80},
         10, 2,
         {0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF,
          0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000}},
        // A gradient row of equal pixels: the pixel, then zero differences.
        {"gradient, equal pixels",
         kRgb888, {0x40, 0x02, 0x0A, 0x14, 0x1E, 0, 0, 0, 0, 0, 0}, 3, 1, {0x0A141E, 0x0A141E, 0x0A141E}},
        // Differences wrap within each component's maximum.
        {"gradient, wrapping differences",
         kRgb888, {0x40, 0x02, 0xFF, 0x00, 0x10, 0x02, 0x01, 0xFF}, 2, 1, {0xFF0010, 0x01010F}},
    };
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.name);
        // Piece 0 sends the data whole. Pieces of 1 and 3 bytes make reads end inside a field:
        // with 3, a fill arrives as 80 12 34 and then 56, splitting its colour.
        for (size_t piece : {size_t{0}, size_t{1}, size_t{3}}) {
            RfbBytes header;
            header.rectangle(0, 0, f.width, f.height, kEncodingTight);
            Script script;
            script.send(header);
            if (piece == 0) {
                script.send(f.data);
            } else {
                for (size_t at = 0; at < f.data.size(); at += piece) {
                    // Waiting for the client to read keeps the pieces from merging in the socket
                    // buffer, which would hide a decoder that expects a field in one go. The last
                    // piece may be shorter.
                    script.awaitClientRead().send(std::vector<UBYTE>(
                        f.data.begin() + at, f.data.begin() + std::min(f.data.size(), at + piece)));
                }
            }
            // The connection closes after the data, so a decoder that asks for too many bytes
            // fails instead of waiting for ever.
            UpdateRunner run(script.close(), f.format, 16, 4);
            ASSERT_TRUE(run.ready());
            EXPECT_GE(run.update(1), kStatusOk);
            std::vector<ULONG> got;
            for (ULONG y = 0; y < f.height; ++y)
                for (ULONG x = 0; x < f.width; ++x) got.push_back(storedAt(run.framebuffer(), x, y));
            EXPECT_EQ(got, f.stored) << "pieces of " << piece;
        }
    }
}

TEST_F(TightTest, CompactLength) {
    struct Case {
        std::vector<UBYTE> bytes;
        ULONG value;
    };
    // Seven bits a byte, lowest first, with the top bit meaning more follows: 10000 is 78 * 128 +
    // 16, so 0x90 0x4E. A third byte gives all eight bits and always ends the number, which makes
    // 4194303 the largest value.
    const Case cases[] = {
        {{0x05}, 5},
        {{0x7F}, 127},
        {{0x80, 0x01}, 128},
        {{0x90, 0x4E}, 10000},
        {{0xFF, 0x7F}, 16383},
        {{0x80, 0x80, 0x01}, 16384},
        {{0xFF, 0xFF, 0xFF}, 4194303},
    };
    for (const Case &c : cases) {
        // The 0xEE behind the length shows how far the reader went.
        ScriptedConnection peer(RfbBytes().append(c.bytes).u8(0xEE));
        ASSERT_TRUE(peer.connected());
        ULONG value = 0;
        EXPECT_GT(readCompactLength(serverInput(peer.context()), &value), 0);
        EXPECT_EQ(value, c.value);
        // The encoder's own length function is held to the same bytes, since the other tests build
        // their rectangles with it.
        EXPECT_EQ(tightCompactLength(c.value), c.bytes);
        // Exactly its own bytes are read.
        UBYTE next = 0;
        EXPECT_EQ(readExactly(peer.context(), &next, 1), 1);
        EXPECT_EQ(next, 0xEE);
    }
}

TEST_F(TightTest, DamagedDataIsCorrupt) {
    // Each call uses a new Deflater, so the result is a complete stream start with a correct
    // length in front; only the inflated size is wrong for the rectangle.
    auto compressed = [](size_t size) {
        Deflater deflater;
        const std::vector<UBYTE> packed = deflater.compress(std::vector<UBYTE>(size, 0x42));
        return RfbBytes().append(tightCompactLength(static_cast<ULONG>(packed.size()))).append(packed).bytes;
    };
    struct Case {
        const char *name;
        std::vector<UBYTE> data;  // for a 4 x 4 rectangle: 48 bytes of copy data
    };
    // Three-byte pixels make 4 x 4 need 48 bytes, so 47 is one short. The palette case has three
    // colours and thus one index byte per pixel: 16 needed, 15 given. Nothing follows the unknown
    // filter ids, so they must be refused on the id alone; reading on would report a disconnect.
    const Case cases[] = {
        {"unknown filter id", {0x40, 0x03}},
        {"filter id 255", {0x40, 0xFF}},
        {"data inflates to fewer bytes than the rectangle needs", RfbBytes().u8(0x00).append(compressed(47)).bytes},
        {"no compressed bytes at all", {0x00, 0x00}},
        {"not zlib data", {0x00, 0x05, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"palette indices inflate short", RfbBytes().u8(0x40).u8(0x01).u8(0x02).append(std::vector<UBYTE>(9, 0x10))
                                              .append(compressed(15)).bytes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RfbBytes bytes;
        bytes.rectangle(0, 0, 4, 4, kEncodingTight).append(c.data);
        UpdateRunner run(bytes, kRgb888, 8, 8);
        ASSERT_TRUE(run.ready());
        EXPECT_EQ(run.update(1), kStatusCorruptedData);
    }
}

TEST_F(TightTest, CutShortAnywhereFailsWithTheReadsStatus) {
    const WirePicture ramp = pictureOf(kRgb888, 9, 7, 0);
    const WirePicture indexed = pictureOf(kRgb888, 9, 7, 5);
    TightEncoder encoder;
    RfbBytes bytes;
    // Only the status matters here, so all four rectangles may cover the same place. The copy is 9
    // * 7 * 3 = 189 bytes, well past the zlib limit, so cuts also fall inside a length and inside
    // compressed data.
    bytes.rectangle(0, 0, 9, 7, kEncodingTight).append(encoder.encode(kRgb888, ramp, {TightMethod::kFill}));
    bytes.rectangle(0, 0, 9, 7, kEncodingTight).append(encoder.encode(kRgb888, ramp, {TightMethod::kCopy, 1}));
    bytes.rectangle(0, 0, 9, 7, kEncodingTight).append(encoder.encode(kRgb888, indexed, {TightMethod::kPalette, 2}));
    bytes.rectangle(0, 0, 9, 7, kEncodingTight).append(encoder.encode(kRgb888, ramp, {TightMethod::kGradient, 3}));
    // Runs over every proper prefix, from nothing at all to one byte missing. The whole buffer is
    // left out because it would decode.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        UpdateRunner run(std::vector<UBYTE>(bytes.bytes.begin(), bytes.bytes.begin() + cut), kRgb888, 16, 8);
        ASSERT_TRUE(run.ready());
        // A lost connection must not be reported as corrupt data, even when the cut leaves half a
        // zlib block behind.
        EXPECT_EQ(run.update(4), kStatusDisconnected);
    }
}
