#include "support/rfb_bytes.h"

ULONG wireBytesOf(const PixelFormat &format) { return (format.bitsPerPixel + 7U) / 8U; }

ULONG pixelValueOf(const PixelFormat &format, ULONG rgb) {
    auto component = [](ULONG eight, ULONG maximum, ULONG shift) {
        ULONG scaled = static_cast<ULONG>((static_cast<uint64_t>(eight) * (maximum + 1U)) / 256U);
        return shift < 32 ? scaled << shift : 0U;
    };
    return component((rgb >> 16) & 0xFF, format.redMax, format.redShift) |
           component((rgb >> 8) & 0xFF, format.greenMax, format.greenShift) |
           component(rgb & 0xFF, format.blueMax, format.blueShift);
}

RfbBytes &RfbBytes::u8(ULONG value) {
    bytes.push_back(static_cast<UBYTE>(value));
    return *this;
}

RfbBytes &RfbBytes::u16(ULONG value) { return u8(value >> 8).u8(value); }

RfbBytes &RfbBytes::u32(ULONG value) { return u16(value >> 16).u16(value); }

RfbBytes &RfbBytes::s32(LONG value) { return u32(static_cast<ULONG>(value)); }

RfbBytes &RfbBytes::append(const void *data, size_t length) {
    const UBYTE *source = static_cast<const UBYTE *>(data);
    bytes.insert(bytes.end(), source, source + length);
    return *this;
}

RfbBytes &RfbBytes::append(const std::vector<UBYTE> &data) { return append(data.data(), data.size()); }

RfbBytes &RfbBytes::value(const PixelFormat &format, ULONG pixelValue) {
    ULONG n = wireBytesOf(format);
    for (ULONG i = 0; i < n; ++i) {
        ULONG byteIndex = format.bigEndian ? n - 1 - i : i;
        u8(pixelValue >> (8 * byteIndex));
    }
    return *this;
}

RfbBytes &RfbBytes::pixel(const PixelFormat &format, ULONG rgb) { return value(format, pixelValueOf(format, rgb)); }

RfbBytes &RfbBytes::rectangle(ULONG x, ULONG y, ULONG width, ULONG height, LONG encoding) {
    return u16(x).u16(y).u16(width).u16(height).s32(encoding);
}

RfbBytes &RfbBytes::updateHeader(ULONG rectangleCount) { return u8(0).u8(0).u16(rectangleCount); }
