#include "support/encode_basic.h"

#include <map>

#include "support/rfb_bytes.h"

namespace {

struct Subrectangle {
    ULONG value, x, y, width, height;
};

ULONG mostCommon(const WirePicture &picture) {
    std::map<ULONG, size_t> counts;
    ULONG best = 0;
    size_t bestCount = 0;
    for (ULONG value : picture.values) {
        size_t count = ++counts[value];
        if (count > bestCount) best = value, bestCount = count;
    }
    return best;
}

// Horizontal runs of non-background values; a run that repeats exactly on the
// next row grows downwards instead of starting a new subrectangle.
std::vector<Subrectangle> subrectangles(const WirePicture &picture, ULONG background) {
    std::vector<Subrectangle> found;
    std::vector<bool> covered(picture.values.size(), false);
    for (ULONG y = 0; y < picture.height; ++y) {
        for (ULONG x = 0; x < picture.width;) {
            ULONG value = picture.at(x, y);
            if (value == background || covered[size_t{y} * picture.width + x]) {
                ++x;
                continue;
            }
            ULONG end = x;
            while (end < picture.width && picture.at(end, y) == value && !covered[size_t{y} * picture.width + end])
                ++end;
            ULONG bottom = y + 1;
            for (; bottom < picture.height; ++bottom) {
                bool same = true;
                for (ULONG i = x; i < end && same; ++i)
                    same = picture.at(i, bottom) == value && !covered[size_t{bottom} * picture.width + i];
                if (!same) break;
            }
            for (ULONG row = y; row < bottom; ++row)
                for (ULONG i = x; i < end; ++i) covered[size_t{row} * picture.width + i] = true;
            found.push_back({value, x, y, end - x, bottom - y});
            x = end;
        }
    }
    return found;
}

std::vector<UBYTE> encodeRreFamily(const PixelFormat &format, const WirePicture &picture, bool compact) {
    ULONG background = mostCommon(picture);
    std::vector<Subrectangle> list = subrectangles(picture, background);
    RfbBytes out;
    out.u32(static_cast<ULONG>(list.size())).value(format, background);
    for (const Subrectangle &sub : list) {
        out.value(format, sub.value);
        if (compact)
            out.u8(sub.x).u8(sub.y).u8(sub.width).u8(sub.height);
        else
            out.u16(sub.x).u16(sub.y).u16(sub.width).u16(sub.height);
    }
    return out.bytes;
}

}  // namespace

std::vector<UBYTE> encodeRaw(const PixelFormat &format, const WirePicture &picture) {
    RfbBytes out;
    for (ULONG value : picture.values) out.value(format, value);
    return out.bytes;
}

std::vector<UBYTE> encodeCopyRect(ULONG sourceX, ULONG sourceY) { return RfbBytes().u16(sourceX).u16(sourceY).bytes; }

std::vector<UBYTE> encodeRre(const PixelFormat &format, const WirePicture &picture) {
    return encodeRreFamily(format, picture, false);
}

std::vector<UBYTE> encodeCoRre(const PixelFormat &format, const WirePicture &picture) {
    return encodeRreFamily(format, picture, true);
}
