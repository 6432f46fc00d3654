#include "support/xwd_screen.h"

#include "support/run_binary.h"

namespace {

// The header is written most significant byte first whatever the writer's
// own order; the pixels follow the order the header names.
enum XwdField : size_t {
    kHeaderSize = 0,
    kFileVersion = 1,
    kPixmapFormat = 2,
    kWidth = 4,
    kHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kVisualClass = 13,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColourCount = 19,
    kFieldCount = 25,
};
constexpr ULONG kZPixmap = 2, kTrueColor = 4, kDirectColor = 5;
constexpr size_t kColourEntrySize = 12;

ULONG bigEndianAt(const std::string &bytes, size_t offset) {
    ULONG value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<UBYTE>(bytes[offset + i]);
    return value;
}

// A colour field of a pixel, scaled to 0..255.
ULONG component(ULONG pixel, ULONG mask) {
    if (mask == 0) return 0;
    ULONG shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const ULONG maximum = mask >> shift;
    const ULONG value = (pixel & mask) >> shift;
    return maximum == 255 ? value : value * 255 / maximum;
}

ScreenImage failure(const std::string &why) {
    ScreenImage image;
    image.error = why;
    return image;
}

}  // namespace

ScreenImage parseXwd(const std::string &bytes) {
    if (bytes.size() < kFieldCount * 4) return failure("xwd dump of " + std::to_string(bytes.size()) + " bytes");
    ULONG field[kFieldCount];
    for (size_t i = 0; i < kFieldCount; ++i) field[i] = bigEndianAt(bytes, i * 4);
    if (field[kFileVersion] != 7 || field[kPixmapFormat] != kZPixmap)
        return failure("not a ZPixmap xwd dump of version 7");
    if (field[kVisualClass] != kTrueColor && field[kVisualClass] != kDirectColor)
        return failure("xwd visual class " + std::to_string(field[kVisualClass]) + " has no colour fields");
    const ULONG bitsPerPixel = field[kBitsPerPixel];
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return failure("xwd pixels of " + std::to_string(bitsPerPixel) + " bits");
    const size_t pixelBytes = bitsPerPixel / 8;
    const size_t width = field[kWidth], height = field[kHeight], lineBytes = field[kBytesPerLine];
    const size_t start = size_t{field[kHeaderSize]} + size_t{field[kColourCount]} * kColourEntrySize;
    if (lineBytes < width * pixelBytes || start > bytes.size() || (bytes.size() - start) / lineBytes < height)
        return failure("xwd dump shorter than its header says");

    ScreenImage image;
    image.width = static_cast<ULONG>(width);
    image.height = static_cast<ULONG>(height);
    image.pixels.reserve(width * height);
    const bool mostSignificantFirst = field[kByteOrder] != 0;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const size_t offset = start + y * lineBytes + x * pixelBytes;
            ULONG pixel = 0;
            for (size_t i = 0; i < pixelBytes; ++i) {
                const ULONG byte = static_cast<UBYTE>(bytes[offset + i]);
                pixel = mostSignificantFirst ? (pixel << 8) | byte : pixel | (byte << (8 * i));
            }
            image.pixels.push_back((component(pixel, field[kRedMask]) << 16) |
                                   (component(pixel, field[kGreenMask]) << 8) | component(pixel, field[kBlueMask]));
        }
    }
    return image;
}

ScreenImage dumpScreen(const std::string &display) {
    const ProgramRun dump = runBinary("/bin/sh", {"-c", "exec xwd -root -silent -display \"$1\"", "sh", display});
    if (dump.exitStatus != 0) return failure("xwd failed: " + dump.err);
    return parseXwd(dump.out);
}
