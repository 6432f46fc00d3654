#include "support/encode_hextile.h"

#include <algorithm>
#include <map>

#include "support/rfb_bytes.h"

namespace {

struct Subrect {
    ULONG colour;
    ULONG x, y, width, height;  // within the tile
};

// Greedy cover of every non-background pixel: grow right along one colour,
// then down while the whole span below matches.
std::vector<Subrect> coverTile(const WirePicture &picture, ULONG tileX, ULONG tileY, ULONG width, ULONG height,
                               ULONG background) {
    std::vector<bool> covered(size_t{width} * height, false);
    std::vector<Subrect> subrects;
    auto colourAt = [&](ULONG x, ULONG y) { return picture.at(tileX + x, tileY + y); };
    for (ULONG y = 0; y < height; ++y) {
        for (ULONG x = 0; x < width; ++x) {
            const ULONG colour = colourAt(x, y);
            if (covered[y * width + x] || colour == background) continue;
            ULONG right = x + 1;
            while (right < width && !covered[y * width + right] && colourAt(right, y) == colour) ++right;
            ULONG bottom = y + 1;
            for (; bottom < height; ++bottom) {
                bool matches = true;
                for (ULONG i = x; i < right && matches; ++i)
                    matches = !covered[bottom * width + i] && colourAt(i, bottom) == colour;
                if (!matches) break;
            }
            for (ULONG j = y; j < bottom; ++j)
                for (ULONG i = x; i < right; ++i) covered[j * width + i] = true;
            subrects.push_back({colour, x, y, right - x, bottom - y});
        }
    }
    return subrects;
}

ULONG mostCommonColour(const WirePicture &picture, ULONG tileX, ULONG tileY, ULONG width, ULONG height) {
    std::map<ULONG, ULONG> counts;
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x) ++counts[picture.at(tileX + x, tileY + y)];
    return std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
}

// What the receiver holds between tiles.
struct Colours {
    ULONG background = 0;
    ULONG foreground = 0;
};

// A plain tile: its subencoding bits 1-4 and the data after the byte.
struct PlainTile {
    UBYTE subencoding = 0;
    std::vector<UBYTE> data;
};

bool encodePlainTile(const PixelFormat &format, const WirePicture &picture, ULONG tileX, ULONG tileY, ULONG width,
                     ULONG height, Colours *colours, PlainTile *tile) {
    const ULONG background = mostCommonColour(picture, tileX, tileY, width, height);
    const std::vector<Subrect> subrects = coverTile(picture, tileX, tileY, width, height, background);
    if (subrects.size() > 255) return false;
    bool oneColour = true;
    for (const Subrect &subrect : subrects) oneColour = oneColour && subrect.colour == subrects.front().colour;

    RfbBytes bytes;
    UBYTE subencoding = 0;
    if (background != colours->background) {
        subencoding |= 2;
        bytes.value(format, background);
        colours->background = background;
    }
    if (!subrects.empty()) {
        subencoding |= 8;
        if (oneColour && subrects.front().colour != colours->foreground) {
            subencoding |= 4;
            bytes.value(format, subrects.front().colour);
        }
        if (!oneColour) subencoding |= 16;
        bytes.u8(static_cast<ULONG>(subrects.size()));
        for (const Subrect &subrect : subrects) {
            if (!oneColour) bytes.value(format, subrect.colour);
            bytes.u8((subrect.x << 4) | subrect.y).u8(((subrect.width - 1) << 4) | (subrect.height - 1));
        }
        colours->foreground = subrects.back().colour;
    }
    tile->subencoding = subencoding;
    tile->data = bytes.bytes;
    return true;
}

}  // namespace

std::vector<UBYTE> encodeHextile(const PixelFormat &format, const WirePicture &picture,
                                 const std::vector<HextileTile> &kinds, HextileStreams *streams) {
    RfbBytes bytes;
    Colours colours;
    size_t index = 0;
    for (ULONG tileY = 0; tileY < picture.height; tileY += 16) {
        const ULONG height = std::min<ULONG>(16, picture.height - tileY);
        for (ULONG tileX = 0; tileX < picture.width; tileX += 16, ++index) {
            const ULONG width = std::min<ULONG>(16, picture.width - tileX);
            const HextileTile kind = kinds[index % kinds.size()];
            if (kind == HextileTile::Plain || kind == HextileTile::ZlibPlain) {
                Colours after = colours;
                PlainTile tile;
                if (encodePlainTile(format, picture, tileX, tileY, width, height, &after, &tile)) {
                    colours = after;
                    if (kind == HextileTile::Plain) {
                        bytes.u8(tile.subencoding).append(tile.data);
                    } else {
                        const std::vector<UBYTE> compressed = streams->tile.compress(tile.data);
                        bytes.u8(tile.subencoding | 64).u16(static_cast<ULONG>(compressed.size())).append(compressed);
                    }
                    continue;
                }
            }
            const std::vector<UBYTE> pixels = wirePixels(format, picture, tileX, tileY, width, height);
            if (kind == HextileTile::ZlibRaw) {
                const std::vector<UBYTE> compressed = streams->raw.compress(pixels);
                bytes.u8(32).u16(static_cast<ULONG>(compressed.size())).append(compressed);
            } else {
                bytes.u8(1).append(pixels);
            }
        }
    }
    return bytes.bytes;
}
