// zlib on the server's side: a deflate stream that runs on across calls the
// way a server's does, and the ZlibRaw rectangle built with it.
#pragma once

#include <zlib.h>

#include <vector>

#include "platform/exec_types.h"
#include "rfb/pixel_format.h"
#include "support/wire_picture.h"

struct Deflater {
    z_stream stream{};

    explicit Deflater(int level = Z_DEFAULT_COMPRESSION);
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // Everything given so far, flushed with Z_SYNC_FLUSH: the output is
    // complete for the receiver, and the dictionary stays for the next call.
    std::vector<UBYTE> compress(const std::vector<UBYTE> &input);
};

// The pixels of a region of picture as wire bytes of format, row by row.
std::vector<UBYTE> wirePixels(const PixelFormat &format, const WirePicture &picture, ULONG x, ULONG y, ULONG width,
                              ULONG height);

// A ZlibRaw rectangle's data: compressed length u32, then the compressed pixels.
std::vector<UBYTE> encodeZlibRaw(Deflater &deflater, const PixelFormat &format, const WirePicture &picture);
