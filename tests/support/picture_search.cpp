#include "support/picture_search.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

ScreenImage readPpm(const std::string &file) {
    ScreenImage image;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    ULONG width = 0, height = 0, maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255) {
        image.error = "not a P6 picture: " + file;
        return image;
    }
    in.get();  // the one white space after the header
    std::vector<unsigned char> bytes(size_t{width} * height * 3);
    if (!in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        image.error = "short picture: " + file;
        return image;
    }
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t{width} * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = ULONG{bytes[3 * i]} << 16 | ULONG{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    }
    return image;
}

namespace {

bool skipped(ULONG x, ULONG y, ULONG skipX, ULONG skipY, ULONG skipSize) {
    return skipSize != 0 && x + skipSize / 2 >= skipX && x < skipX + skipSize / 2 && y + skipSize / 2 >= skipY &&
           y < skipY + skipSize / 2;
}

bool matchesAt(const ScreenImage &outer, const ScreenImage &inner, ULONG left, ULONG top, ULONG skipX, ULONG skipY,
               ULONG skipSize) {
    if (left + inner.width > outer.width || top + inner.height > outer.height) return false;
    for (ULONG y = 0; y < inner.height; ++y) {
        for (ULONG x = 0; x < inner.width; ++x) {
            if (skipped(x, y, skipX, skipY, skipSize)) continue;
            if (outer.at(left + x, top + y) != inner.at(x, y)) return false;
        }
    }
    return true;
}

}  // namespace

Placement findPicture(const ScreenImage &outer, const ScreenImage &inner, ULONG x0, ULONG y0, ULONG x1, ULONG y1,
                      ULONG skipX, ULONG skipY, ULONG skipSize) {
    Placement placement;
    if (!outer.ok() || !inner.ok()) return placement;
    for (ULONG y = y0; y <= y1; ++y) {
        for (ULONG x = x0; x <= x1; ++x) {
            if (matchesAt(outer, inner, x, y, skipX, skipY, skipSize)) {
                placement.found = true;
                placement.x = x;
                placement.y = y;
                return placement;
            }
        }
    }
    return placement;
}

std::string newestSnapshot(const std::string &folder, const std::string &titlePart) {
    std::string newest;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Running numbers of the same width sort in the order they were written.
        if (name.find(titlePart) != std::string::npos && name > std::filesystem::path(newest).filename().string()) {
            newest = entry.path().string();
        }
    }
    return newest;
}
