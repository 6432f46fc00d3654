#include "masked_rows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

bool maskedRowsAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vl");
    return available;
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void fillMaskedRows(unsigned char *row, size_t stride,
                                                                         long rows, size_t bytes, uint32_t value,
                                                                         unsigned storedBytes) {
    const __m256i pattern = storedBytes == 1   ? _mm256_set1_epi8(static_cast<char>(value))
                            : storedBytes == 2 ? _mm256_set1_epi16(static_cast<short>(value))
                                               : _mm256_set1_epi32(static_cast<int>(value));
    const __mmask32 mask = static_cast<__mmask32>((uint64_t{1} << bytes) - 1);
    for (long line = 0; line < rows; ++line, row += stride) _mm256_mask_storeu_epi8(row, mask, pattern);
}

#else

bool maskedRowsAvailable() { return false; }

void fillMaskedRows(unsigned char *, size_t, long, size_t, uint32_t, unsigned) {}

#endif
