// Runs of pixel values turned into others, the same way for each: rows of a
// bitmap or framebuffer being copied, masked, byte-swapped or widened.
//
// The run goes in blocks of a fixed eight values through local copies, then
// the rest one by one: an optimised build makes vector code of such blocks
// (a loop whose length is unknown, or whose source and target might overlap,
// it leaves a value at a time). The copies also make any alignment of the
// run's start safe.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>

#include "byte_order.h"

template <typename In, typename Out, typename Map>
inline void mapPixelRun(const void *from, void *to, size_t count, Map map) {
    constexpr size_t kBlock = 8;
    const unsigned char *source = static_cast<const unsigned char *>(from);
    unsigned char *target = static_cast<unsigned char *>(to);
    size_t done = 0;
    for (; done + kBlock <= count; done += kBlock) {
        In in[kBlock];
        Out out[kBlock];
        std::memcpy(in, source + done * sizeof(In), sizeof in);
        for (size_t i = 0; i < kBlock; ++i) out[i] = map(in[i]);
        std::memcpy(target + done * sizeof(Out), out, sizeof out);
    }
    for (; done < count; ++done) {
        In in;
        std::memcpy(&in, source + done * sizeof(In), sizeof in);
        const Out out = map(in);
        std::memcpy(target + done * sizeof(Out), &out, sizeof out);
    }
}

// count 32-bit words copied with the bits outside mask cleared, two words a
// 64-bit operation: the mask is the same in both halves, so the order the
// two words take inside it does not matter.
inline void maskWordRun(const void *from, void *to, size_t count, uint32_t mask) {
    const unsigned char *source = static_cast<const unsigned char *>(from);
    unsigned char *target = static_cast<unsigned char *>(to);
    const uint64_t both = (uint64_t{mask} << 32) | mask;
    size_t done = 0;
    for (; done + 8 <= count; done += 8) {
        uint64_t pairs[4];
        std::memcpy(pairs, source + done * 4, sizeof pairs);
        for (uint64_t &pair : pairs) pair &= both;
        std::memcpy(target + done * 4, pairs, sizeof pairs);
    }
    for (; done < count; ++done) {
        uint32_t word;
        std::memcpy(&word, source + done * 4, sizeof word);
        word &= mask;
        std::memcpy(target + done * 4, &word, sizeof word);
    }
}

// count copies of one value, in the same blocks.
template <typename Word>
inline void fillPixelRun(void *to, size_t count, Word value) {
    constexpr size_t kBlock = 8;
    Word block[kBlock];
    for (Word &word : block) word = value;
    unsigned char *target = static_cast<unsigned char *>(to);
    size_t done = 0;
    for (; done + kBlock <= count; done += kBlock) std::memcpy(target + done * sizeof(Word), block, sizeof block);
    for (; done < count; ++done) std::memcpy(target + done * sizeof(Word), &value, sizeof value);
}

// count one-byte values looked up in a table of 256 words. Two words go out
// in one store: into memory no cache holds yet, as a display's bitmap is, the
// stores are what waits, and half as many of them keep more lines coming.
inline void lookUpPixelRun(const unsigned char *from, void *to, size_t count, const uint32_t table[256]) {
    unsigned char *target = static_cast<unsigned char *>(to);
    const bool bigEndian = hostIsBigEndian();
    size_t done = 0;
    for (; done + 2 <= count; done += 2) {
        const uint64_t first = table[from[done]], second = table[from[done + 1]];
        const uint64_t pair = bigEndian ? (first << 32) | second : first | (second << 32);
        std::memcpy(target + done * 4, &pair, sizeof pair);
    }
    if (done < count) std::memcpy(target + done * 4, &table[from[done]], 4);
}
