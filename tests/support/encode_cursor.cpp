#include "support/encode_cursor.h"

#include "support/rfb_bytes.h"

std::vector<UBYTE> packBits(const std::vector<UBYTE> &flags, ULONG width, ULONG height) {
    const ULONG rowBytes = (width + 7) / 8;
    std::vector<UBYTE> bits(static_cast<size_t>(rowBytes) * height, 0);
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x)
            if (flags[static_cast<size_t>(y) * width + x] != 0) bits[y * rowBytes + x / 8] |= 0x80 >> (x % 8);
    return bits;
}

std::vector<UBYTE> encodeRichCursor(const PixelFormat &format, const WirePicture &picture,
                                    const std::vector<UBYTE> &opaque) {
    RfbBytes bytes;
    for (ULONG value : picture.values) bytes.value(format, value);
    return bytes.append(packBits(opaque, picture.width, picture.height)).bytes;
}

std::vector<UBYTE> encodeXCursor(ULONG foreground, ULONG background, const std::vector<UBYTE> &foregroundPixels,
                                 const std::vector<UBYTE> &opaque, ULONG width, ULONG height) {
    RfbBytes bytes;
    bytes.u8(foreground >> 16).u8(foreground >> 8).u8(foreground);
    bytes.u8(background >> 16).u8(background >> 8).u8(background);
    bytes.append(packBits(foregroundPixels, width, height));
    return bytes.append(packBits(opaque, width, height)).bytes;
}
