#include "support/scaled_reference.h"

#include <cstdint>
#include <cstdlib>

#include "render/scale_geometry.h"

namespace {

struct Span {
    ULONG first, count, weight;
};

Span spanOf(ULONG i, ULONG sourceSize, ULONG viewSize) {
    const uint64_t start = uint64_t{i} * sourceSize * 256 / viewSize;
    const uint64_t end = (uint64_t{i} + 1) * sourceSize * 256 / viewSize;
    return {ULONG(start >> 8), ULONG(((end + 255) >> 8) - (start >> 8)), shiftOf(LONG(256 - (start & 255)))};
}

bool near(ULONG a, ULONG b, ULONG tolerance) {
    for (int shift : {0, 8, 16}) {
        if (ULONG(std::abs(LONG((a >> shift) & 0xFF) - LONG((b >> shift) & 0xFF))) > tolerance) return false;
    }
    return true;
}

}  // namespace

Rgb smoothAverage(ULONG width, ULONG height, ULONG viewWidth, ULONG viewHeight, ULONG i, ULONG j,
                  const std::function<Rgb(ULONG x, ULONG y)> &sourceAt) {
    const Span columns = spanOf(i, width, viewWidth), rows = spanOf(j, height, viewHeight);
    ULONG red = 0, green = 0, blue = 0, weights = 0;
    for (ULONG r = 0; r < rows.count; ++r)
        for (ULONG c = 0; c < columns.count; ++c) {
            const ULONG s = ((c == 0 ? columns.weight : 8) * (r == 0 ? rows.weight : 8)) >> 3;
            const Rgb p = sourceAt(columns.first + c, rows.first + r);
            red += p.red << s, green += p.green << s, blue += p.blue << s, weights += 1u << s;
        }
    const ULONG k = 0x1000000 / weights;
    return {(red * k + 0x7FFFFF) >> 24, (green * k + 0x7FFFFF) >> 24, (blue * k + 0x7FFFFF) >> 24};
}

ScreenImage nearestScaled(const ScreenImage &source, ULONG viewWidth, ULONG viewHeight) {
    ScreenImage scaled;
    scaled.width = viewWidth;
    scaled.height = viewHeight;
    for (ULONG j = 0; j < viewHeight; ++j)
        for (ULONG i = 0; i < viewWidth; ++i)
            scaled.pixels.push_back(source.at(i * source.width / viewWidth, j * source.height / viewHeight));
    return scaled;
}

ScreenImage smoothScaled(const ScreenImage &source, ULONG viewWidth, ULONG viewHeight) {
    ScreenImage scaled;
    scaled.width = viewWidth;
    scaled.height = viewHeight;
    const auto sourceAt = [&source](ULONG x, ULONG y) {
        const ULONG v = source.at(x, y);
        return Rgb{(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
    };
    for (ULONG j = 0; j < viewHeight; ++j)
        for (ULONG i = 0; i < viewWidth; ++i) {
            const Rgb c = smoothAverage(source.width, source.height, viewWidth, viewHeight, i, j, sourceAt);
            scaled.pixels.push_back((c.red << 16) | (c.green << 8) | c.blue);
        }
    return scaled;
}

Placement findPictureNear(const ScreenImage &outer, const ScreenImage &inner, ULONG x0, ULONG y0, ULONG x1, ULONG y1,
                          ULONG tolerance) {
    Placement placement;
    if (!outer.ok() || !inner.ok()) return placement;
    for (ULONG top = y0; top <= y1 && top + inner.height <= outer.height; ++top)
        for (ULONG left = x0; left <= x1 && left + inner.width <= outer.width; ++left) {
            bool matches = true;
            for (ULONG y = 0; y < inner.height && matches; ++y)
                for (ULONG x = 0; x < inner.width && matches; ++x)
                    matches = near(outer.at(left + x, top + y), inner.at(x, y), tolerance);
            if (matches) {
                placement.found = true;
                placement.x = left;
                placement.y = top;
                return placement;
            }
        }
    return placement;
}
