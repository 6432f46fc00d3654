#include "support/encode_tight.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <map>

#include "support/rfb_bytes.h"

namespace {

constexpr ULONG kMinToCompress = 12;

struct Components {
    ULONG red, green, blue;
};

ULONG fieldOf(ULONG value, ULONG shift, ULONG maximum) { return shift >= 32 ? 0 : (value >> shift) & maximum; }

// The components Tight works on: 8-bit ones for the three-byte form, the
// format's own fields otherwise.
Components componentsOf(const PixelFormat &format, ULONG value) {
    if (tightSendsRgb(format)) {
        const ULONG rgb = rgbOfValue(format, value);
        return {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    }
    return {fieldOf(value, format.redShift, format.redMax), fieldOf(value, format.greenShift, format.greenMax),
            fieldOf(value, format.blueShift, format.blueMax)};
}

void appendTightPixel(RfbBytes &bytes, const PixelFormat &format, ULONG value) {
    if (tightSendsRgb(format)) {
        const ULONG rgb = rgbOfValue(format, value);
        bytes.u8(rgb >> 16).u8(rgb >> 8).u8(rgb);
    } else {
        bytes.value(format, value);
    }
}

// A pixel made of Tight components (for the gradient's differences).
void appendComponents(RfbBytes &bytes, const PixelFormat &format, const Components &c) {
    if (tightSendsRgb(format)) {
        bytes.u8(c.red).u8(c.green).u8(c.blue);
    } else {
        bytes.value(format, (c.red << format.redShift) | (c.green << format.greenShift) | (c.blue << format.blueShift));
    }
}

LONG clamp(LONG value, LONG maximum) { return value < 0 ? 0 : value > maximum ? maximum : value; }

std::vector<UBYTE> gradientData(const PixelFormat &format, const WirePicture &picture) {
    const bool rgb = tightSendsRgb(format);
    const LONG maxima[3] = {rgb ? 255 : format.redMax, rgb ? 255 : format.greenMax, rgb ? 255 : format.blueMax};
    auto component = [&](ULONG x, ULONG y, int c) -> LONG {
        const Components all = componentsOf(format, picture.at(x, y));
        return static_cast<LONG>(c == 0 ? all.red : c == 1 ? all.green : all.blue);
    };
    RfbBytes bytes;
    for (ULONG y = 0; y < picture.height; ++y) {
        for (ULONG x = 0; x < picture.width; ++x) {
            ULONG difference[3];
            for (int c = 0; c < 3; ++c) {
                const LONG above = y > 0 ? component(x, y - 1, c) : 0;
                LONG prediction = above;
                if (x > 0) {
                    const LONG left = component(x - 1, y, c);
                    const LONG aboveLeft = y > 0 ? component(x - 1, y - 1, c) : 0;
                    prediction = clamp(left + above - aboveLeft, maxima[c]);
                }
                difference[c] = static_cast<ULONG>(component(x, y, c) - prediction) & static_cast<ULONG>(maxima[c]);
            }
            appendComponents(bytes, format, {difference[0], difference[1], difference[2]});
        }
    }
    return bytes.bytes;
}

}  // namespace

bool tightSendsRgb(const PixelFormat &format) {
    return format.trueColour != 0 && format.bitsPerPixel == 32 && format.depth == 24 && format.redMax == 255 &&
           format.greenMax == 255 && format.blueMax == 255;
}

ULONG rgbOfValue(const PixelFormat &format, ULONG value) {
    auto scaled = [](ULONG field, ULONG maximum) { return maximum == 0 ? 0 : field * 255 / maximum; };
    return (scaled(fieldOf(value, format.redShift, format.redMax), format.redMax) << 16) |
           (scaled(fieldOf(value, format.greenShift, format.greenMax), format.greenMax) << 8) |
           scaled(fieldOf(value, format.blueShift, format.blueMax), format.blueMax);
}

std::vector<UBYTE> tightCompactLength(ULONG value) {
    std::vector<UBYTE> bytes;
    bytes.push_back(static_cast<UBYTE>((value & 0x7F) | (value > 0x7F ? 0x80 : 0)));
    if (value > 0x7F) {
        bytes.push_back(static_cast<UBYTE>(((value >> 7) & 0x7F) | (value > 0x3FFF ? 0x80 : 0)));
        if (value > 0x3FFF) bytes.push_back(static_cast<UBYTE>(value >> 14));
    }
    return bytes;
}

std::vector<UBYTE> jpegImage(const std::vector<UBYTE> &rgb, ULONG width, ULONG height, int quality,
                             bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution colour, as servers send at high quality: the error then
    // stays small at sharp colour edges too.
    for (int i = 0; i < info.num_components; ++i) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<UBYTE> image(memory, memory + size);
    jpeg_destroy_compress(&info);
    std::free(memory);
    return image;
}

std::vector<UBYTE> tightJpegData(const std::vector<UBYTE> &image, ULONG resetBits) {
    RfbBytes bytes;
    bytes.u8(0x90 | (resetBits & 0x0F)).append(tightCompactLength(static_cast<ULONG>(image.size()))).append(image);
    return bytes.bytes;
}

TightEncoder::TightEncoder() {
    for (auto &stream : streams_) stream = std::make_unique<Deflater>();
}

std::vector<UBYTE> TightEncoder::basicData(ULONG stream, const std::vector<UBYTE> &data) {
    if (data.size() < kMinToCompress) return data;
    const std::vector<UBYTE> compressed = streams_[stream]->compress(data);
    RfbBytes bytes;
    bytes.append(tightCompactLength(static_cast<ULONG>(compressed.size()))).append(compressed);
    return bytes.bytes;
}

std::vector<UBYTE> TightEncoder::encode(const PixelFormat &format, const WirePicture &picture,
                                        const TightRequest &request) {
    for (ULONG i = 0; i < 4; ++i) {
        if ((request.resetBits & (1U << i)) != 0) streams_[i] = std::make_unique<Deflater>();
    }
    const ULONG resets = request.resetBits & 0x0F;
    RfbBytes bytes;
    switch (request.method) {
    case TightMethod::kFill:
        bytes.u8(0x80 | resets);
        appendTightPixel(bytes, format, picture.values.empty() ? 0 : picture.values[0]);
        return bytes.bytes;
    case TightMethod::kJpeg: {
        std::vector<UBYTE> rgb;
        for (ULONG value : picture.values) {
            const ULONG colour = rgbOfValue(format, value);
            rgb.push_back(static_cast<UBYTE>(colour >> 16));
            rgb.push_back(static_cast<UBYTE>(colour >> 8));
            rgb.push_back(static_cast<UBYTE>(colour));
        }
        return tightJpegData(jpegImage(rgb, picture.width, picture.height, request.jpegQuality), resets);
    }
    case TightMethod::kCopy: {
        bytes.u8((request.stream << 4) | (request.filterByte ? 0x40 : 0) | resets);
        if (request.filterByte) bytes.u8(0);
        RfbBytes pixels;
        for (ULONG value : picture.values) appendTightPixel(pixels, format, value);
        return bytes.append(basicData(request.stream, pixels.bytes)).bytes;
    }
    case TightMethod::kPalette: {
        std::map<ULONG, ULONG> indexOf;
        std::vector<ULONG> colours;
        for (ULONG value : picture.values) {
            if (indexOf.emplace(value, static_cast<ULONG>(colours.size())).second) colours.push_back(value);
        }
        bytes.u8((request.stream << 4) | 0x40 | resets).u8(1).u8(static_cast<ULONG>(colours.size()) - 1);
        for (ULONG value : colours) appendTightPixel(bytes, format, value);
        std::vector<UBYTE> data;
        if (colours.size() <= 2) {
            const ULONG rowBytes = (picture.width + 7) / 8;
            data.assign(static_cast<size_t>(rowBytes) * picture.height, 0);
            for (ULONG y = 0; y < picture.height; ++y)
                for (ULONG x = 0; x < picture.width; ++x)
                    if (indexOf[picture.at(x, y)] == 1) data[y * rowBytes + x / 8] |= 0x80 >> (x % 8);
        } else {
            for (ULONG value : picture.values) data.push_back(static_cast<UBYTE>(indexOf[value]));
        }
        return bytes.append(basicData(request.stream, data)).bytes;
    }
    case TightMethod::kGradient:
        bytes.u8((request.stream << 4) | 0x40 | resets).u8(2);
        return bytes.append(basicData(request.stream, gradientData(format, picture))).bytes;
    }
    return bytes.bytes;
}
