#include "support/encode_zlib.h"

#include "support/rfb_bytes.h"

Deflater::Deflater(int level) { deflateInit(&stream, level); }

Deflater::~Deflater() { deflateEnd(&stream); }

std::vector<UBYTE> Deflater::compress(const std::vector<UBYTE> &input) {
    std::vector<UBYTE> output(deflateBound(&stream, input.size()) + 64);
    stream.next_in = const_cast<Bytef *>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    size_t used = 0;
    do {
        if (used == output.size()) output.resize(output.size() * 2);
        stream.next_out = output.data() + used;
        stream.avail_out = static_cast<uInt>(output.size() - used);
        deflate(&stream, Z_SYNC_FLUSH);
        used = output.size() - stream.avail_out;
    } while (stream.avail_out == 0);
    output.resize(used);
    return output;
}

std::vector<UBYTE> wirePixels(const PixelFormat &format, const WirePicture &picture, ULONG x, ULONG y, ULONG width,
                              ULONG height) {
    RfbBytes bytes;
    for (ULONG row = y; row < y + height; ++row)
        for (ULONG column = x; column < x + width; ++column) bytes.value(format, picture.at(column, row));
    return bytes.bytes;
}

std::vector<UBYTE> encodeZlibRaw(Deflater &deflater, const PixelFormat &format, const WirePicture &picture) {
    std::vector<UBYTE> compressed = deflater.compress(wirePixels(format, picture, 0, 0, picture.width, picture.height));
    RfbBytes bytes;
    bytes.u32(static_cast<ULONG>(compressed.size())).append(compressed);
    return bytes.bytes;
}
