// Short rows of one repeated stored value (1, 2 or 4 bytes), each written
// with one masked store where the processor has them (x86's AVX-512 with
// byte masks): a row of any width up to 32 bytes then costs no branch on its
// width, which for the many small boxes of RRE mispredicts at nearly every
// box. Elsewhere maskedRowsAvailable() is false and nothing else may be called.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest row fillMaskedRows writes, in bytes.
constexpr size_t kLongestMaskedRow = 32;

bool maskedRowsAvailable();

// rows rows of bytes (1 to kLongestMaskedRow, a whole number of values)
// bytes of value, stored as storedBytes bytes in host order; row advances by
// stride.
void fillMaskedRows(unsigned char *row, size_t stride, long rows, size_t bytes, uint32_t value, unsigned storedBytes);
