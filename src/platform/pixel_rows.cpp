#include "pixel_rows.h"

#include "pixel_runs.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FARSIGHT_WIDE_ROWS 1
#include <immintrin.h>
#endif

namespace {

// run(from, to) for each of rows rows, from and to advancing by their strides.
template <typename Run>
void eachRow(const void *from, size_t fromStride, void *to, size_t toStride, size_t rows, const Run &run) {
    const unsigned char *source = static_cast<const unsigned char *>(from);
    unsigned char *target = static_cast<unsigned char *>(to);
    for (size_t row = 0; row < rows; ++row, source += fromStride, target += toStride) run(source, target);
}

void widenRgb16Run(const unsigned char *from, unsigned char *to, size_t count) {
    mapPixelRun<uint16_t, uint32_t>(from, to, count, [](uint16_t value) {
        const uint32_t word = value;
        return ((word & 0xF800) << 8) + ((word & 0x07E0) << 5) + ((word & 0x001F) << 3);
    });
}

// Below this many pixels splitting the table costs more than it saves.
constexpr size_t kSmallestPlanedBox = 2048;

#ifdef FARSIGHT_WIDE_ROWS

#define PLANES_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Byte b of every word: table[v] >> 8b as the 256 bytes of four registers.
struct BytePlanes {
    __m512i quarter[4][4];
};

PLANES_TARGET void splitTable(const uint32_t table[256], BytePlanes *planes) {
    alignas(64) unsigned char plane[4][256];
    for (int value = 0; value < 256; ++value)
        for (int b = 0; b < 4; ++b) plane[b][value] = static_cast<unsigned char>(table[value] >> (8 * b));
    for (int b = 0; b < 4; ++b)
        for (int q = 0; q < 4; ++q) planes->quarter[b][q] = _mm512_load_si512(plane[b] + 64 * q);
}

// 64 values: each byte plane looked up in its two halves (the index's low
// seven bits pick within a half, its top bit the half), then the four planes
// woven into words. The weaving works inside 128-bit lanes, so the words come
// out by lanes and are put back in order before they are stored.
PLANES_TARGET inline void lookUp64(const unsigned char *from, unsigned char *to, const BytePlanes &planes) {
    const __m512i index = _mm512_loadu_si512(from);
    const __mmask64 upper = _mm512_movepi8_mask(index);
    __m512i byte[4];
    for (int b = 0; b < 4; ++b) {
        const __m512i low = _mm512_permutex2var_epi8(planes.quarter[b][0], index, planes.quarter[b][1]);
        const __m512i high = _mm512_permutex2var_epi8(planes.quarter[b][2], index, planes.quarter[b][3]);
        byte[b] = _mm512_mask_blend_epi8(upper, low, high);
    }
    const __m512i low01 = _mm512_unpacklo_epi8(byte[0], byte[1]), high01 = _mm512_unpackhi_epi8(byte[0], byte[1]);
    const __m512i low23 = _mm512_unpacklo_epi8(byte[2], byte[3]), high23 = _mm512_unpackhi_epi8(byte[2], byte[3]);
    // Lane k of words0..3 holds pixels 16k..16k+3, 16k+4.., 16k+8.., 16k+12..
    const __m512i words0 = _mm512_unpacklo_epi16(low01, low23), words1 = _mm512_unpackhi_epi16(low01, low23);
    const __m512i words2 = _mm512_unpacklo_epi16(high01, high23), words3 = _mm512_unpackhi_epi16(high01, high23);
    // Quad words picked from two registers (8 and up: the second one's).
    const __m512i firstHalves = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i secondHalves = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    const __m512i evenLanes = _mm512_setr_epi64(0, 1, 4, 5, 8, 9, 12, 13);
    const __m512i oddLanes = _mm512_setr_epi64(2, 3, 6, 7, 10, 11, 14, 15);
    const __m512i lanes01of01 = _mm512_permutex2var_epi64(words0, firstHalves, words1);
    const __m512i lanes01of23 = _mm512_permutex2var_epi64(words2, firstHalves, words3);
    const __m512i lanes23of01 = _mm512_permutex2var_epi64(words0, secondHalves, words1);
    const __m512i lanes23of23 = _mm512_permutex2var_epi64(words2, secondHalves, words3);
    _mm512_storeu_si512(to, _mm512_permutex2var_epi64(lanes01of01, evenLanes, lanes01of23));
    _mm512_storeu_si512(to + 64, _mm512_permutex2var_epi64(lanes01of01, oddLanes, lanes01of23));
    _mm512_storeu_si512(to + 128, _mm512_permutex2var_epi64(lanes23of01, evenLanes, lanes23of23));
    _mm512_storeu_si512(to + 192, _mm512_permutex2var_epi64(lanes23of01, oddLanes, lanes23of23));
}

PLANES_TARGET void lookUpInPlanes(const unsigned char *from, size_t fromStride, unsigned char *to, size_t toStride,
                                  size_t count, size_t rows, const uint32_t table[256]) {
    // count is 64 or more.
    BytePlanes planes;
    splitTable(table, &planes);
    for (size_t row = 0; row < rows; ++row, from += fromStride, to += toStride) {
        size_t done = 0;
        for (; done + 64 <= count; done += 64) lookUp64(from + done, to + done * 4, planes);
        // The rest as the row's last 64, again over some done already: they
        // come out the same.
        if (done < count) lookUp64(from + count - 64, to + (count - 64) * 4, planes);
    }
}

#define WIDE_TARGET __attribute__((target("avx512f")))

WIDE_TARGET void maskWide(const unsigned char *from, size_t fromStride, unsigned char *to, size_t toStride,
                          size_t count, size_t rows, uint32_t mask) {
    const __m512i bits = _mm512_set1_epi32(static_cast<int>(mask));
    // The row's last words (fewer than 16) through a mask of lanes.
    const __mmask16 last = static_cast<__mmask16>((1U << (count % 16)) - 1);
    for (size_t row = 0; row < rows; ++row, from += fromStride, to += toStride) {
        size_t done = 0;
        for (; done + 16 <= count; done += 16)
            _mm512_storeu_si512(to + done * 4, _mm512_and_si512(_mm512_loadu_si512(from + done * 4), bits));
        if (last != 0)
            _mm512_mask_storeu_epi32(to + done * 4, last,
                                     _mm512_and_si512(_mm512_maskz_loadu_epi32(last, from + done * 4), bits));
    }
}

WIDE_TARGET void widenRgb16Wide(const unsigned char *from, size_t fromStride, unsigned char *to, size_t toStride,
                                size_t count, size_t rows) {
    const __m512i red = _mm512_set1_epi32(0xF800), green = _mm512_set1_epi32(0x07E0), blue = _mm512_set1_epi32(0x001F);
    for (size_t row = 0; row < rows; ++row, from += fromStride, to += toStride) {
        size_t done = 0;
        for (; done + 16 <= count; done += 16) {
            // The zeroing forms of these, all lanes on: GCC 12 warns of the
            // undefined registers behind the plain ones.
            constexpr __mmask16 kAll = 0xFFFF;
            const __m512i words = _mm512_maskz_cvtepu16_epi32(
                kAll, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + done * 2)));
            const __m512i colour = _mm512_or_si512(
                _mm512_maskz_slli_epi32(kAll, _mm512_and_si512(words, red), 8),
                _mm512_or_si512(_mm512_maskz_slli_epi32(kAll, _mm512_and_si512(words, green), 5),
                                _mm512_maskz_slli_epi32(kAll, _mm512_and_si512(words, blue), 3)));
            _mm512_storeu_si512(to + done * 4, colour);
        }
        widenRgb16Run(from + done * 2, to + done * 4, count - done);
    }
}

bool wideAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

bool planesAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return available;
}

#else

bool planesAvailable() { return false; }
bool wideAvailable() { return false; }

#endif

}  // namespace

void lookUpPixelRowsPlainly(const unsigned char *from, size_t fromStride, void *to, size_t toStride, size_t count,
                            size_t rows, const uint32_t table[256]) {
    eachRow(from, fromStride, to, toStride, rows,
            [&](const unsigned char *source, unsigned char *target) { lookUpPixelRun(source, target, count, table); });
}

void lookUpPixelRows(const unsigned char *from, size_t fromStride, void *to, size_t toStride, size_t count,
                     size_t rows, const uint32_t table[256]) {
#ifdef FARSIGHT_WIDE_ROWS
    if (count * rows >= kSmallestPlanedBox && count >= 64 && planesAvailable()) {
        lookUpInPlanes(from, fromStride, static_cast<unsigned char *>(to), toStride, count, rows, table);
        return;
    }
#endif
    lookUpPixelRowsPlainly(from, fromStride, to, toStride, count, rows, table);
}

bool pixelLookupInPlanes() { return planesAvailable(); }

void maskWordRowsPlainly(const void *from, size_t fromStride, void *to, size_t toStride, size_t count, size_t rows,
                         uint32_t mask) {
    eachRow(from, fromStride, to, toStride, rows,
            [&](const unsigned char *source, unsigned char *target) { maskWordRun(source, target, count, mask); });
}

void maskWordRows(const void *from, size_t fromStride, void *to, size_t toStride, size_t count, size_t rows,
                  uint32_t mask) {
#ifdef FARSIGHT_WIDE_ROWS
    if (wideAvailable()) {
        maskWide(static_cast<const unsigned char *>(from), fromStride, static_cast<unsigned char *>(to), toStride,
                 count, rows, mask);
        return;
    }
#endif
    maskWordRowsPlainly(from, fromStride, to, toStride, count, rows, mask);
}

bool wordMasksWide() { return wideAvailable(); }

void widenRgb16RowsPlainly(const void *from, size_t fromStride, void *to, size_t toStride, size_t count,
                           size_t rows) {
    eachRow(from, fromStride, to, toStride, rows,
            [&](const unsigned char *source, unsigned char *target) { widenRgb16Run(source, target, count); });
}

void widenRgb16Rows(const void *from, size_t fromStride, void *to, size_t toStride, size_t count, size_t rows) {
#ifdef FARSIGHT_WIDE_ROWS
    if (wideAvailable()) {
        widenRgb16Wide(static_cast<const unsigned char *>(from), fromStride, static_cast<unsigned char *>(to),
                       toStride, count, rows);
        return;
    }
#endif
    widenRgb16RowsPlainly(from, fromStride, to, toStride, count, rows);
}
