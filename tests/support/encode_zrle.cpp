#include "support/encode_zrle.h"

#include <algorithm>

#include "support/rfb_bytes.h"

namespace {

struct TileArea {
    ULONG x, y, width, height;
};

std::vector<ULONG> tilePixels(const WirePicture &picture, const TileArea &tile) {
    std::vector<ULONG> pixels;
    for (ULONG y = tile.y; y < tile.y + tile.height; ++y)
        for (ULONG x = tile.x; x < tile.x + tile.width; ++x) pixels.push_back(picture.at(x, y));
    return pixels;
}

// Colours in order of first appearance.
std::vector<ULONG> paletteOf(const std::vector<ULONG> &pixels) {
    std::vector<ULONG> palette;
    for (ULONG pixel : pixels)
        if (std::find(palette.begin(), palette.end(), pixel) == palette.end()) palette.push_back(pixel);
    return palette;
}

ULONG indexIn(const std::vector<ULONG> &palette, ULONG pixel) {
    return static_cast<ULONG>(std::find(palette.begin(), palette.end(), pixel) - palette.begin());
}

void appendRuns(RfbBytes &bytes, const PixelFormat &format, const std::vector<ULONG> &pixels,
                const std::vector<ULONG> *palette) {
    for (size_t start = 0; start < pixels.size();) {
        size_t end = start + 1;
        while (end < pixels.size() && pixels[end] == pixels[start]) ++end;
        const ULONG length = static_cast<ULONG>(end - start);
        if (palette == nullptr) {
            bytes.append(compactPixelBytes(format, pixels[start])).append(runLengthBytes(length));
        } else if (length == 1) {
            bytes.u8(indexIn(*palette, pixels[start]));
        } else {
            bytes.u8(indexIn(*palette, pixels[start]) | 128).append(runLengthBytes(length));
        }
        start = end;
    }
}

void appendPacked(RfbBytes &bytes, const std::vector<ULONG> &pixels, const std::vector<ULONG> &palette,
                  const TileArea &tile) {
    // Past 16 colours (a form servers do not send) each index takes a byte.
    const ULONG bits = palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : palette.size() <= 16 ? 4 : 8;
    for (ULONG y = 0; y < tile.height; ++y) {
        ULONG byte = 0, used = 0;
        for (ULONG x = 0; x < tile.width; ++x) {
            byte = (byte << bits) | indexIn(palette, pixels[y * tile.width + x]);
            used += bits;
            if (used == 8) {
                bytes.u8(byte);
                byte = used = 0;
            }
        }
        if (used > 0) bytes.u8(byte << (8 - used));
    }
}

}  // namespace

std::vector<UBYTE> compactPixelBytes(const PixelFormat &format, ULONG value) {
    RfbBytes bytes;
    const uint64_t colourBits = (uint64_t{format.redMax} << format.redShift) |
                                (uint64_t{format.greenMax} << format.greenShift) |
                                (uint64_t{format.blueMax} << format.blueShift);
    const bool compact = format.trueColour && format.bitsPerPixel == 32 && format.depth <= 24;
    if (compact && colourBits <= 0xFFFFFF) {
        for (int i = 0; i < 3; ++i) bytes.u8(value >> (8 * (format.bigEndian ? 2 - i : i)));
    } else if (compact && (colourBits & 0xFF) == 0) {
        for (int i = 0; i < 3; ++i) bytes.u8(value >> (8 * (format.bigEndian ? 3 - i : i + 1)));
    } else {
        bytes.value(format, value);
    }
    return bytes.bytes;
}

std::vector<UBYTE> runLengthBytes(ULONG length) {
    std::vector<UBYTE> bytes;
    ULONG rest = length - 1;
    for (; rest >= 255; rest -= 255) bytes.push_back(255);
    bytes.push_back(static_cast<UBYTE>(rest));
    return bytes;
}

std::vector<UBYTE> zrleTiles(const PixelFormat &format, const WirePicture &picture,
                             const std::vector<ZrleTile> &kinds) {
    RfbBytes bytes;
    size_t index = 0;
    for (ULONG y = 0; y < picture.height; y += 64) {
        for (ULONG x = 0; x < picture.width; x += 64, ++index) {
            const TileArea tile{x, y, std::min<ULONG>(64, picture.width - x), std::min<ULONG>(64, picture.height - y)};
            const std::vector<ULONG> pixels = tilePixels(picture, tile);
            const std::vector<ULONG> palette = paletteOf(pixels);
            switch (kinds[index % kinds.size()]) {
            case ZrleTile::Raw:
                bytes.u8(0);
                for (ULONG pixel : pixels) bytes.append(compactPixelBytes(format, pixel));
                break;
            case ZrleTile::Solid:
            case ZrleTile::SolidPalette:
                bytes.u8(kinds[index % kinds.size()] == ZrleTile::Solid ? 1 : 129)
                    .append(compactPixelBytes(format, pixels.front()));
                break;
            case ZrleTile::PackedPalette:
                bytes.u8(static_cast<ULONG>(palette.size()));
                for (ULONG colour : palette) bytes.append(compactPixelBytes(format, colour));
                appendPacked(bytes, pixels, palette, tile);
                break;
            case ZrleTile::PlainRle:
                bytes.u8(128);
                appendRuns(bytes, format, pixels, nullptr);
                break;
            case ZrleTile::PaletteRle:
                bytes.u8(128 | static_cast<ULONG>(palette.size()));
                for (ULONG colour : palette) bytes.append(compactPixelBytes(format, colour));
                appendRuns(bytes, format, pixels, &palette);
                break;
            }
        }
    }
    return bytes.bytes;
}

std::vector<UBYTE> zrleRectangle(Deflater &deflater, const std::vector<UBYTE> &tiles) {
    const std::vector<UBYTE> compressed = deflater.compress(tiles);
    RfbBytes bytes;
    bytes.u32(static_cast<ULONG>(compressed.size())).append(compressed);
    return bytes.bytes;
}
