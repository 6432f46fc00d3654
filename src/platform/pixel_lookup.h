// Rows of one-byte values looked up in a table of 256 words: a colour-mapped
// framebuffer drawn into a true-colour bitmap. One table lookup a pixel holds
// a processor to about a pixel a cycle; where the processor can look up 64
// bytes at once in a 128-byte table (x86's AVX-512 VBMI), the table is split
// into its four byte planes and a box of any size takes a fraction of that.
#pragma once

#include <cstddef>
#include <cstdint>

// rows rows of count values, from and to advancing by their strides (bytes).
void lookUpPixelRows(const unsigned char *from, size_t fromStride, void *to, size_t toStride, size_t count,
                     size_t rows, const uint32_t table[256]);

// The same, one value at a time whatever the processor: what the faster form
// must equal.
void lookUpPixelRowsPlainly(const unsigned char *from, size_t fromStride, void *to, size_t toStride, size_t count,
                            size_t rows, const uint32_t table[256]);

// True when lookUpPixelRows takes the byte-plane form on this processor.
bool pixelLookupInPlanes();
