// Reading and writing the recordings made by record_updates (the format is
// described at the top of record_updates.cpp), shared by the recorder, the
// replay tests and the decoding benchmark.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode/framebuffer.h"
#include "platform/byte_order.h"
#include "rfb/pixel_format.h"

namespace recording {

constexpr char kMagic[8] = {'F', 'S', 'U', 'P', 'D', 'A', 'T', 'E'};
constexpr uint16_t kVersion = 1;
constexpr size_t kFixedHeaderSize = 8 + 2 + 2 + 2 + 16 + 2;
// More than any client announces; a header claiming more is not ours.
constexpr uint16_t kMaxEncodings = 64;

struct Recording {
    PixelFormat format{};
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<int32_t> encodings;
    std::vector<uint8_t> stream;  // what the server sent after ServerInit
    // From the check file beside it: where each server message starts in
    // stream, and the checksum of the framebuffer after the last one.
    std::vector<size_t> messageStarts;
    uint64_t checksum = 0;

    // The bytes of message index (up to the next one, or the end).
    size_t messageEnd(size_t index) const {
        return index + 1 < messageStarts.size() ? messageStarts[index + 1] : stream.size();
    }
};

// "name.rec.gz" (or "name.rec") -> "name.check".
inline std::string checkPathFor(std::string path) {
    for (const char *suffix : {".gz", ".rec"}) {
        const size_t length = std::strlen(suffix);
        if (path.size() > length && path.compare(path.size() - length, length, suffix) == 0)
            path.erase(path.size() - length);
    }
    return path + ".check";
}

// FNV-1a over every stored pixel value, row by row, each as four bytes most
// significant first: the same on hosts of either byte order.
inline uint64_t framebufferChecksum(const Framebuffer &framebuffer) {
    uint64_t hash = 14695981039346656037ULL;
    const size_t count = size_t{framebuffer.width} * framebuffer.height;
    if (framebuffer.pixels == nullptr) return hash;
    for (size_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        const uint8_t *pixel = framebuffer.pixels + i * framebuffer.bytesPerPixel;
        if (framebuffer.bytesPerPixel == 1) {
            value = *pixel;
        } else if (framebuffer.bytesPerPixel == 2) {
            uint16_t stored;
            std::memcpy(&stored, pixel, sizeof stored);
            value = stored;
        } else {
            std::memcpy(&value, pixel, sizeof value);
        }
        for (int shift = 24; shift >= 0; shift -= 8) {
            hash ^= (value >> shift) & 0xFF;
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

inline std::vector<uint8_t> headerBytes(const Recording &r) {
    std::vector<uint8_t> header(kFixedHeaderSize + 4 * r.encodings.size());
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    storeBigEndian16(&header[8], kVersion);
    storeBigEndian16(&header[10], r.width);
    storeBigEndian16(&header[12], r.height);
    serialisePixelFormat(r.format, &header[14]);
    storeBigEndian16(&header[30], static_cast<uint16_t>(r.encodings.size()));
    for (size_t i = 0; i < r.encodings.size(); ++i)
        storeBigEndian32(&header[kFixedHeaderSize + 4 * i], static_cast<uint32_t>(r.encodings[i]));
    return header;
}

// Writes the recording (gzip-compressed when the path ends in ".gz") and its
// check file. Empty on success, else what went wrong.
inline std::string write(const std::string &path, const Recording &r) {
    const bool compressed = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
    gzFile out = gzopen(path.c_str(), compressed ? "wb9" : "wbT");
    if (out == nullptr) return "cannot create " + path;
    std::vector<uint8_t> bytes = headerBytes(r);
    bytes.insert(bytes.end(), r.stream.begin(), r.stream.end());
    const bool written = gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
    if (gzclose(out) != Z_OK || !written) return "cannot write " + path;

    std::ofstream check(checkPathFor(path));
    check << "# the server messages of " << path.substr(path.find_last_of('/') + 1)
          << " and the framebuffer they leave\n";
    check << "messages " << r.messageStarts.size() << "\nstarts";
    for (size_t start : r.messageStarts) check << ' ' << start;
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(r.checksum));
    check << "\nchecksum " << sum << "\n";
    return check.good() ? std::string() : "cannot write " + checkPathFor(path);
}

// Reads a recording and its check file. Empty on success, else why not.
inline std::string read(const std::string &path, Recording &r) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return "cannot open " + path;
    std::vector<uint8_t> bytes;
    uint8_t chunk[1 << 16];
    int got;
    while ((got = gzread(in, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool clean = got == 0;
    gzclose(in);
    if (!clean) return "cannot read " + path;

    if (bytes.size() < kFixedHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return path + " is not a recording";
    if (loadBigEndian16(&bytes[8]) != kVersion) return path + " has another version";
    r.width = loadBigEndian16(&bytes[10]);
    r.height = loadBigEndian16(&bytes[12]);
    r.format = parsePixelFormat(&bytes[14]);
    const uint16_t count = loadBigEndian16(&bytes[30]);
    const size_t headerSize = kFixedHeaderSize + size_t{4} * count;
    if (count > kMaxEncodings || bytes.size() < headerSize) return path + " has a broken header";
    r.encodings.clear();
    for (uint16_t i = 0; i < count; ++i)
        r.encodings.push_back(static_cast<int32_t>(loadBigEndian32(&bytes[kFixedHeaderSize + 4 * i])));
    r.stream.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerSize), bytes.end());

    std::ifstream check(checkPathFor(path));
    if (!check) return "cannot open " + checkPathFor(path);
    std::string line;
    size_t messages = 0;
    r.messageStarts.clear();
    while (std::getline(check, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "messages") {
            words >> messages;
        } else if (key == "starts") {
            size_t start;
            while (words >> start) r.messageStarts.push_back(start);
        } else if (key == "checksum") {
            words >> std::hex >> r.checksum;
        }
    }
    if (messages == 0 || r.messageStarts.size() != messages || r.messageStarts[0] != 0)
        return checkPathFor(path) + " lists no messages";
    for (size_t i = 1; i < messages; ++i)
        if (r.messageStarts[i] <= r.messageStarts[i - 1] || r.messageStarts[i] >= r.stream.size())
            return checkPathFor(path) + " lists messages out of order";
    return std::string();
}

}  // namespace recording
