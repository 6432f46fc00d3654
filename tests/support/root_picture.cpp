#include "support/root_picture.h"

#include <fstream>

#include "support/run_binary.h"

bool writePpm(const std::string &file, ULONG width, ULONG height, const std::function<ULONG(ULONG, ULONG)> &colour) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x) {
            const ULONG c = colour(x, y);
            const char rgb[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
            out.write(rgb, 3);
        }
    return static_cast<bool>(out);
}

std::string writeTestPicture(const std::string &directory, ULONG width, ULONG height, bool xwd) {
    const std::string file = directory + "/picture.ppm";
    writePpm(file, width, height, [](ULONG x, ULONG y) {
        const bool flat = x >= 40 && x < 70 && y >= 10 && y < 30;
        const ULONG r = flat ? 200 : (x * 8) & 0xFF, g = flat ? 30 : (y * 4) & 0xFF,
                    b = flat ? 90 : ((x ^ y) * 16) & 0xFF;
        return (r << 16) | (g << 8) | b;
    });
    if (!xwd) return file;
    const std::string converted = directory + "/picture.xwd";
    runBinary("/bin/sh", {"-c", "convert \"$1\" \"$2\"", "sh", file, converted});
    return converted;
}

void paintRoot(const std::string &display, const std::string &ppmFile) {
    // display may report failure after setting the background; the screen
    // dump taken afterwards is what counts.
    runBinary("/bin/sh", {"-c", "display -display \"$1\" -window root \"$2\"", "sh", display, ppmFile});
}

std::vector<ULONG> serverScreen(const std::string &display, ULONG width, ULONG height) {
    ProgramRun dump =
        runBinary("/bin/sh", {"-c", "xwd -root -silent -display \"$1\" | convert xwd:- rgb:-", "sh", display});
    std::vector<ULONG> pixels;
    if (dump.out.size() != size_t{width} * height * 3) return pixels;
    for (size_t i = 0; i < dump.out.size(); i += 3)
        pixels.push_back((ULONG{static_cast<UBYTE>(dump.out[i])} << 16) |
                         (ULONG{static_cast<UBYTE>(dump.out[i + 1])} << 8) | static_cast<UBYTE>(dump.out[i + 2]));
    return pixels;
}
