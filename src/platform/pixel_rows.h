// Rows of pixels turned into a true-colour bitmap's words, a box at a time,
// in wide registers where the processor has them (x86's AVX-512), one or two
// words at a time elsewhere.
//
// Lookups: one-byte values in a table of 256 words (a colour-mapped
// framebuffer drawn into a true-colour bitmap). One table lookup a pixel
// holds a processor to about a pixel a cycle; where it can look up 64 bytes at
// once in a 128-byte table (AVX-512 VBMI), the table is split into its four
// byte planes and a box takes a fraction of that.
//
// Masks: 32-bit words copied with bits cleared (the alpha byte of colour
// words), 16 a store. Widening: 5-6-5 words into colour words, 16 a store.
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

// rows rows of count 32-bit words and mask.
void maskWordRows(const void *from, size_t fromStride, void *to, size_t toStride, size_t count, size_t rows,
                  uint32_t mask);
// The same, two words at a time whatever the processor.
void maskWordRowsPlainly(const void *from, size_t fromStride, void *to, size_t toStride, size_t count, size_t rows,
                         uint32_t mask);
// True when maskWordRows takes the wide form on this processor.
bool wordMasksWide();

// rows rows of count native 5-6-5 words widened into 0x00RRGGBB words, each
// component's bits at the top of its byte and zeros below.
void widenRgb16Rows(const void *from, size_t fromStride, void *to, size_t toStride, size_t count, size_t rows);
// The same, one word at a time whatever the processor.
void widenRgb16RowsPlainly(const void *from, size_t fromStride, void *to, size_t toStride, size_t count,
                           size_t rows);
