#include "render/smooth.h"

#include <algorithm>
#include <cstdint>

#include "base/resources.h"
#include "render/band_output.h"
#include "render/display_value.h"
#include "render/render_target.h"
#include "render/scale_geometry.h"

namespace {

constexpr ULONG kPenLookupSize = 512;
// Spans take few distinct pairs of count and first weight (the count varies
// by at most two across a table, the weight has nine values).
constexpr ULONG kMostClasses = 255;
constexpr uint64_t kUnit = 0x1000000;

struct Components {
    ULONG red, green, blue;
};

// A source pixel's components as two words: red (bit 32 on) with blue, and
// green. Sums of up to 2^24 weights fit each lane, so one shift and one add
// serve red and blue together.
struct Packed {
    uint64_t redBlue, green;
};

constexpr uint64_t kBlueLane = 0xFFFFFFFF;

constexpr Packed packed(ULONG red, ULONG green, ULONG blue) { return {(uint64_t{red} << 32) | blue, green}; }

struct FromTable {
    const ULONG *colourTable;
    Packed operator()(UBYTE v) const {
        const ULONG c = colourTable[v];
        return packed((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
};
struct From565 {
    Packed operator()(UWORD v) const {
        return packed(ULONG(v >> 8) & 0xF8, ULONG(v >> 3) & 0xFC, ULONG(v & 0x1F) << 3);
    }
};
struct FromXrgb {
    Packed operator()(ULONG v) const { return packed((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
};

struct ToWords {
    ULONG redMask, greenMask;
    ULONG operator()(const Components &c) const {
        return ((c.red & redMask) << 16) + ((c.green & greenMask) << 8) + c.blue;
    }
};
struct ToPens {
    const UBYTE *penLookup;
    UBYTE operator()(const Components &c) const { return penLookup[smoothPenIndex(c.red, c.green, c.blue)]; }
};

bool spansFit(const RenderTarget *display) {
    const SmoothState &state = display->smoothState;
    return state.xSpans != nullptr && display->rastPort != nullptr && display->framebuffer.pixels != nullptr &&
           stillFits(state.fit, display);
}

// Gives each span the class of its count and first weight; false when there
// are more classes than a class number holds.
bool classify(const SmoothSpan *spans, LONG count, UBYTE *classes, SmoothSpan *representatives, ULONG *classCount) {
    *classCount = 0;
    for (LONG i = 0; i < count; ++i) {
        ULONG c = 0;
        while (c < *classCount && (representatives[c].count != spans[i].count ||
                                   representatives[c].firstWeight != spans[i].firstWeight))
            ++c;
        if (c == *classCount) {
            if (c == kMostClasses) return false;
            representatives[(*classCount)++] = spans[i];
        }
        classes[i] = static_cast<UBYTE>(c);
    }
    return true;
}

bool buildDivisors(SmoothState *state, LONG viewWidth, LONG viewHeight) {
    SmoothSpan columns[kMostClasses], rows[kMostClasses];
    if (!classify(state->xSpans, viewWidth, state->xClass, columns, &state->xClassCount) ||
        !classify(state->ySpans, viewHeight, state->yClass, rows, &state->yClassCount))
        return false;
    const ULONG pairs = state->xClassCount * state->yClassCount;
    state->reciprocals = static_cast<ULONG *>(allocClear(pairs * sizeof(ULONG)));
    state->weightSums = static_cast<uint64_t *>(allocClear(pairs * sizeof(uint64_t)));
    if (state->reciprocals == nullptr || state->weightSums == nullptr) return false;
    for (ULONG r = 0; r < state->yClassCount; ++r)
        for (ULONG c = 0; c < state->xClassCount; ++c) {
            const uint64_t sum = blockWeightSum(columns[c], rows[r]);
            state->weightSums[r * state->xClassCount + c] = sum;
            // Past 2^24 the reciprocal is 0 and would show black: such
            // blocks (more than 65536 source pixels) divide instead.
            state->reciprocals[r * state->xClassCount + c] = sum <= kUnit ? ULONG(kUnit / sum) : 0;
            if (sum > kUnit) state->wideSums = 1;
        }
    return true;
}

void buildPenLookup(RenderTarget *display) {
    const Framebuffer &framebuffer = display->framebuffer;
    UBYTE *lookup = display->smoothState.penLookup;
    for (ULONG k = 0; k < kPenLookupSize; ++k) {
        const ULONG red = (k >> 6) * 255 / 7, green = ((k >> 3) & 7) * 255 / 7, blue = (k & 7) * 255 / 7;
        const ULONG entry = nearestColour(framebuffer.colourTable, framebuffer.colourCount, red, green, blue);
        lookup[k] = static_cast<UBYTE>(display->penTable[entry]);
    }
}

ULONG averageOf(uint64_t sum, ULONG reciprocal, uint64_t weightSum) {
    if (reciprocal != 0) return ULONG((sum * reciprocal + 0x7FFFFF) >> 24);
    return ULONG((sum + weightSum / 2) / weightSum);
}

// The weighted sums of a block, packed while no block is too large for its
// lanes (then every reciprocal exists), else one wide sum a component.
template <bool kWide>
struct BlockSums;

template <>
struct BlockSums<false> {
    uint64_t redBlue = 0, green = 0;
    void add(const Packed &p, ULONG shift) {
        redBlue += p.redBlue << shift;
        green += p.green << shift;
    }
    Components average(ULONG reciprocal, uint64_t) const {
        const auto of = [reciprocal](uint64_t sum) { return ULONG((sum * reciprocal + 0x7FFFFF) >> 24); };
        return {of(redBlue >> 32), of(green), of(redBlue & kBlueLane)};
    }
};

template <>
struct BlockSums<true> {
    uint64_t red = 0, green = 0, blue = 0;
    void add(const Packed &p, ULONG shift) {
        red += (p.redBlue >> 32) << shift;
        green += p.green << shift;
        blue += (p.redBlue & kBlueLane) << shift;
    }
    Components average(ULONG reciprocal, uint64_t weightSum) const {
        return {averageOf(red, reciprocal, weightSum), averageOf(green, reciprocal, weightSum),
                averageOf(blue, reciprocal, weightSum)};
    }
};

// Each display pixel of the box from its source block: the first row counts
// by its share, the others fully; in every row the first column by its
// share (of the row's), the others like the row.
template <bool kWide, bool kSmallBlocks, typename Stored, typename Out, typename Take, typename Make>
void smoothBox(RenderTarget *display, const ViewBox &box, BandForm form, Take take, Make make) {
    const SmoothState &state = display->smoothState;
    const LONG width = box.width(), height = box.height();
    const ULONG bandRows = state.lineBufferSize / (ULONG(width) * sizeof(Out));
    if (bandRows < 1) return;
    const Stored *pixels = reinterpret_cast<const Stored *>(display->framebuffer.pixels);
    const size_t stride = display->framebuffer.width;
    for (LONG done = 0; done < height;) {
        const LONG rows = LONG(std::min(ULONG(height - done), bandRows));
        Out *out = reinterpret_cast<Out *>(state.lineBuffer);
        for (LONG row = 0; row < rows; ++row, out += width) {
            const LONG j = box.top + done + row;
            const SmoothSpan &rowSpan = state.ySpans[j];
            const ULONG *reciprocals = state.reciprocals + size_t(state.yClass[j]) * state.xClassCount;
            const uint64_t *weightSums = state.weightSums + size_t(state.yClass[j]) * state.xClassCount;
            for (LONG column = 0; column < width; ++column) {
                const LONG i = box.left + column;
                const SmoothSpan &columnSpan = state.xSpans[i];
                const Stored *source = pixels + rowSpan.first + columnSpan.first;
                BlockSums<kWide> sums;
                if (kSmallBlocks) {
                    // Shrunk at most by half, or enlarged: blocks of up to 2 × 2.
                    const ULONG fx = columnSpan.firstWeight, fy = rowSpan.firstWeight;
                    sums.add(take(source[0]), (fx * fy) >> 3);
                    if (columnSpan.count == 2) sums.add(take(source[1]), fy);
                    if (rowSpan.count == 2) {
                        sums.add(take(source[stride]), fx);
                        if (columnSpan.count == 2) sums.add(take(source[stride + 1]), 8);
                    }
                    out[column] = make(sums.average(reciprocals[state.xClass[i]], weightSums[state.xClass[i]]));
                    continue;
                }
                for (ULONG r = 0; r < rowSpan.count; ++r, source += stride) {
                    const ULONG rowShift = r == 0 ? rowSpan.firstWeight : 8;
                    sums.add(take(source[0]), (columnSpan.firstWeight * rowShift) >> 3);
                    // The rest of a row sums without overflow in the lanes
                    // however wide it is (255 × 65535 < 2^32).
                    Packed rest{0, 0};
                    for (ULONG c = 1; c < columnSpan.count; ++c) {
                        const Packed p = take(source[c]);
                        rest.redBlue += p.redBlue;
                        rest.green += p.green;
                    }
                    sums.add(rest, rowShift);
                }
                const ULONG k = reciprocals[state.xClass[i]];
                out[column] = make(sums.average(k, weightSums[state.xClass[i]]));
            }
        }
        writeBand(display, form, state.lineBuffer, display->marginLeft + box.left, display->marginTop + box.top + done,
                  width, rows);
        done += rows;
    }
}

template <typename Stored, typename Out, typename Take, typename Make>
void smoothBoxBySums(RenderTarget *display, const ViewBox &box, BandForm form, Take take, Make make) {
    const SmoothState &state = display->smoothState;
    if (state.wideSums)
        smoothBox<true, false, Stored, Out>(display, box, form, take, make);
    else if (state.smallBlocks)
        smoothBox<false, true, Stored, Out>(display, box, form, take, make);
    else
        smoothBox<false, false, Stored, Out>(display, box, form, take, make);
}

template <typename Stored, typename Take>
void smoothByDisplay(RenderTarget *display, const ViewBox &box, Take take, ULONG redMask, ULONG greenMask) {
    if (display->trueColour != 0) {
        smoothBoxBySums<Stored, ULONG>(display, box, kBandWords, take, ToWords{redMask, greenMask});
    } else {
        smoothBoxBySums<Stored, UBYTE>(display, box, kBandPens, take, ToPens{display->smoothState.penLookup});
    }
}

ULONG fillPenIndex(ULONG storedValue, const Framebuffer &framebuffer) {
    if (framebuffer.bytesPerPixel == 2)
        return ((storedValue >> 7) & 0x1C0) + ((storedValue >> 5) & 0x38) + ((storedValue >> 2) & 7);
    const ULONG c = xrgbOf(storedValue, framebuffer.bytesPerPixel, framebuffer.colourTable);
    return ((c >> 15) & 0x1C0) + ((c >> 10) & 0x38) + ((c >> 5) & 7);
}

}  // namespace

bool setUpSmooth(RenderTarget *display) {
    freeSmooth(display);
    const LONG viewWidth = display->viewWidth, viewHeight = display->viewHeight;
    const ULONG sourceWidth = display->framebuffer.width, sourceHeight = display->framebuffer.height;
    if (viewWidth < 1 || viewHeight < 1 || sourceWidth < 1 || sourceHeight < 1) return true;
    SmoothState &state = display->smoothState;
    state.xSpans = static_cast<SmoothSpan *>(allocClear(ULONG(viewWidth) * sizeof(SmoothSpan)));
    state.ySpans = static_cast<SmoothSpan *>(allocClear(ULONG(viewHeight) * sizeof(SmoothSpan)));
    state.xClass = static_cast<UBYTE *>(allocClear(ULONG(viewWidth)));
    state.yClass = static_cast<UBYTE *>(allocClear(ULONG(viewHeight)));
    state.penLookup = static_cast<UBYTE *>(allocClear(kPenLookupSize));
    if (state.xSpans == nullptr || state.ySpans == nullptr || state.xClass == nullptr || state.yClass == nullptr ||
        state.penLookup == nullptr || !allocLineBuffer(viewWidth, &state.lineBuffer, &state.lineBufferSize)) {
        freeSmooth(display);
        return false;
    }
    for (LONG i = 0; i < viewWidth; ++i) state.xSpans[i] = smoothSpan(ULONG(i), sourceWidth, ULONG(viewWidth), 1);
    for (LONG j = 0; j < viewHeight; ++j)
        state.ySpans[j] = smoothSpan(ULONG(j), sourceHeight, ULONG(viewHeight), sourceWidth);
    state.smallBlocks = 1;
    for (LONG i = 0; i < viewWidth; ++i) state.smallBlocks &= state.xSpans[i].count <= 2 ? 1 : 0;
    for (LONG j = 0; j < viewHeight; ++j) state.smallBlocks &= state.ySpans[j].count <= 2 ? 1 : 0;
    if (!buildDivisors(&state, viewWidth, viewHeight)) {
        freeSmooth(display);
        return false;
    }
    if (display->trueColour == 0) buildPenLookup(display);
    state.fit = fitOf(display);
    return true;
}

void freeSmooth(RenderTarget *display) {
    SmoothState &state = display->smoothState;
    freeMemory(state.lineBuffer);
    freeMemory(state.xSpans);
    freeMemory(state.ySpans);
    freeMemory(state.xClass);
    freeMemory(state.yClass);
    freeMemory(state.penLookup);
    freeMemory(state.reciprocals);
    freeMemory(state.weightSums);
    state = SmoothState{};
}

void renderSmooth(RenderTarget *display, LONG x, LONG y, LONG width, LONG height) {
    ViewBox box;
    if (!spansFit(display) || !mapToView(display, x, y, width, height, display->trueColour == 0, &box)) return;
    switch (display->framebuffer.bytesPerPixel) {
    case 1: smoothByDisplay<UBYTE>(display, box, FromTable{display->framebuffer.colourTable}, 0xFF, 0xFF); break;
    // Five bits of red and six of green are all a 5-6-5 pixel has.
    case 2: smoothByDisplay<UWORD>(display, box, From565{}, 0xF8, 0xFC); break;
    case 4: smoothByDisplay<ULONG>(display, box, FromXrgb{}, 0xFF, 0xFF); break;
    default: break;
    }
}

void fillSmooth(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    ViewBox box;
    if (width < 1 || height < 1 || !spansFit(display) || !mapToView(display, x, y, width, height, false, &box)) return;
    // Colour-mapped screens show it in the pen its averages would take.
    const LONG pen =
        display->trueColour != 0 ? -1 : display->smoothState.penLookup[fillPenIndex(storedValue, display->framebuffer)];
    fillWindowBox(display, display->marginLeft + box.left, display->marginTop + box.top, box.width(), box.height(),
                  storedValue, pen);
    renderSmooth(display, x, y, 1, height);
    renderSmooth(display, x + width - 1, y, 1, height);
    renderSmooth(display, x, y, width, 1);
    renderSmooth(display, x, y + height - 1, width, 1);
}
