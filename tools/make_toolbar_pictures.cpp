// Writes the toolbar pictures the program carries into a folder: each as
// NAME.chk8, and all of them side by side as toolbar.ppm to look at.
//
//   make_toolbar_pictures FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "display/chk8.h"
#include "display/toolbar_pictures.h"

namespace {

bool writeFile(const std::string &path, const void *bytes, size_t size) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The pictures in a row, a background-coloured pixel apart.
std::vector<unsigned char> previewStrip(ULONG *width, ULONG *height) {
    constexpr ULONG kGap = 1;
    const ULONG side = kToolbarPictureSide;
    *width = kToolbarPictureCount * (side + kGap) + kGap;
    *height = side + 2 * kGap;
    const ULONG background = toolbarColourTable[kToolbarBackgroundIndex];
    std::vector<unsigned char> rgb(static_cast<size_t>(*width) * *height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = static_cast<unsigned char>(background >> 16);
        rgb[i + 1] = static_cast<unsigned char>(background >> 8);
        rgb[i + 2] = static_cast<unsigned char>(background);
    }
    for (LONG p = 0; p < kToolbarPictureCount; ++p) {
        const Chk8Picture picture = readChk8(toolbarPicture(p));
        for (ULONG y = 0; y < picture.height; ++y) {
            for (ULONG x = 0; x < picture.width; ++x) {
                const ULONG colour = toolbarColourTable[picture.pixels[y * picture.width + x]];
                const size_t at = ((static_cast<size_t>(y) + kGap) * *width + kGap + p * (side + kGap) + x) * 3;
                rgb[at] = static_cast<unsigned char>(colour >> 16);
                rgb[at + 1] = static_cast<unsigned char>(colour >> 8);
                rgb[at + 2] = static_cast<unsigned char>(colour);
            }
        }
    }
    return rgb;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (LONG p = 0; p < kToolbarPictureCount; ++p) {
        const std::string path = folder + "/" + toolbarPictureName(p) + ".chk8";
        if (!writeFile(path, toolbarPicture(p), toolbarPictureBytes(p))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    ULONG width = 0, height = 0;
    const std::vector<unsigned char> rgb = previewStrip(&width, &height);
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ppm.append(reinterpret_cast<const char *>(rgb.data()), rgb.size());
    const std::string path = folder + "/toolbar.ppm";
    if (!writeFile(path, ppm.data(), ppm.size())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
