// Seed corpora for the fuzz targets, cut from the recorded sessions of real
// servers (bench/recordings): for the server-message target, each recording's
// ServerInit and its messages one after another, cut short; for a decoder
// family, the first rectangle of each update whose encoding is the family's,
// with the data after it; for the cursor family, a small rich and X cursor.
//
//     make_seeds RECORDINGS_DIR OUT_DIR [--family NAME ENCODING...]...
//
// Writes OUT_DIR/server_messages/ and OUT_DIR/NAME/ for each family.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tools/recording_file.h"
#include "fuzz_session.h"
#include "decode/decoders.h"
#include "rfb/encodings.h"
#include "rfb/socket.h"

namespace {

// Seeds stay small enough for the mutator to be quick on them.
constexpr size_t kLongestSeed = 64 * 1024;

struct Family {
    std::string name;
    std::vector<LONG> encodings;
};

std::vector<uint8_t> prefixOf(uint16_t width, uint16_t height, const PixelFormat &format) {
    std::vector<uint8_t> prefix(fuzz::kPrefixBytes, 0);
    storeBigEndian16(prefix.data(), width);
    storeBigEndian16(prefix.data() + 2, height);
    serialisePixelFormat(format, prefix.data() + 4);
    prefix[20] = 0;  // the server's own format
    return prefix;
}

bool writeSeed(const std::filesystem::path &folder, const std::string &name, std::vector<uint8_t> bytes) {
    if (bytes.size() > kLongestSeed) bytes.resize(kLongestSeed);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int familyIndex(const Family &family, LONG encoding) {
    for (size_t i = 0; i < family.encodings.size(); ++i)
        if (family.encodings[i] == encoding) return static_cast<int>(i);
    return -1;
}

// Every rectangle of the recording's updates whose encoding is the family's,
// with its own data: our decoder, run one rectangle at a time over the
// recording, tells where each one ends.
void seedFamily(const Family &family, const recording::Recording &r, const std::string &stem,
                const std::filesystem::path &folder) {
    std::vector<uint8_t> input = prefixOf(r.width, r.height, r.format);
    input.insert(input.end(), r.stream.begin(), r.stream.end());
    fuzz::Session session(input.data(), input.size());
    if (!session.ready()) return;
    const size_t total = r.stream.size();
    size_t seeds = 0;
    for (size_t m = 0; m < r.messageStarts.size() && seeds < 40; ++m) {
        const size_t start = r.messageStarts[m];
        // Step to the message as the session loop would.
        while (total - session.left() < start)
            if (dispatchServerMessage(session.context()) <= 0) return;
        if (r.stream[start] != 0) continue;
        const ULONG count = loadBigEndian16(r.stream.data() + start + 2);
        UBYTE header[4];
        if (readExactly(session.context(), header, sizeof header) <= 0) return;
        const UBYTE one[4] = {0, 0, 0, 1};
        for (ULONG k = 0; k < count; ++k) {
            const size_t from = total - session.left();
            if (decodeFramebufferUpdate(session.context(), one) <= 0) return;
            const size_t to = total - session.left();
            const uint8_t *rectangle = r.stream.data() + from;
            const int choice = familyIndex(family, static_cast<LONG>(loadBigEndian32(rectangle + 8)));
            if (choice < 0 || to - from < 12) continue;
            std::vector<uint8_t> seed = prefixOf(r.width, r.height, r.format);
            seed.insert(seed.end(), rectangle, rectangle + 8);
            seed.push_back(static_cast<uint8_t>(choice));
            seed.insert(seed.end(), rectangle + 12, r.stream.data() + to);
            writeSeed(folder, stem + "-" + std::to_string(m) + "-" + std::to_string(k), seed);
            ++seeds;
        }
    }
}

// Rich and X cursors of 8 x 8 with every other pixel opaque, at 32 bits.
void seedCursors(const Family &family, const std::filesystem::path &folder) {
    const PixelFormat format{32, 24, 0, 1, 255, 255, 255, 16, 8, 0};
    for (size_t i = 0; i < family.encodings.size(); ++i) {
        std::vector<uint8_t> seed = prefixOf(64, 48, format);
        const uint8_t rectangle[8] = {0, 2, 0, 3, 0, 8, 0, 8};
        seed.insert(seed.end(), rectangle, rectangle + 8);
        seed.push_back(static_cast<uint8_t>(i));
        if (family.encodings[i] == kEncodingRichCursor) {
            for (int p = 0; p < 64; ++p) {
                const uint8_t pixel[4] = {uint8_t(p * 4), 0x40, 0x80, 0};
                seed.insert(seed.end(), pixel, pixel + 4);
            }
        } else {
            const uint8_t colours[6] = {0xFF, 0xFF, 0xFF, 0, 0, 0};
            seed.insert(seed.end(), colours, colours + 6);
            seed.insert(seed.end(), 8, 0x3C);
        }
        seed.insert(seed.end(), 8, 0xAA);
        writeSeed(folder, "cursor-" + std::to_string(i), seed);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: make_seeds RECORDINGS_DIR OUT_DIR [--family NAME ENCODING...]...\n", stderr);
        return 1;
    }
    const std::filesystem::path recordings = argv[1], out = argv[2];
    std::vector<Family> families;
    for (int i = 3; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--family" && i + 1 < argc) {
            families.push_back({argv[++i], {}});
        } else if (!families.empty()) {
            families.back().encodings.push_back(static_cast<LONG>(std::strtol(argv[i], nullptr, 0)));
        }
    }
    std::filesystem::create_directories(out / "server_messages");
    for (const Family &family : families) std::filesystem::create_directories(out / family.name);

    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(recordings, error)) {
        const std::string path = entry.path().string();
        if (path.size() < 7 || path.compare(path.size() - 7, 7, ".rec.gz") != 0) continue;
        recording::Recording r;
        const std::string problem = recording::read(path, r);
        if (!problem.empty()) {
            std::fprintf(stderr, "make_seeds: %s: %s\n", path.c_str(), problem.c_str());
            return 1;
        }
        const std::string stem = entry.path().filename().string().substr(0, entry.path().filename().string().size() - 7);
        // Whole messages from the start: the first one, the first two, ...
        for (size_t m = 1; m <= r.messageStarts.size(); ++m) {
            std::vector<uint8_t> seed = prefixOf(r.width, r.height, r.format);
            seed.insert(seed.end(), r.stream.begin(), r.stream.begin() + static_cast<std::ptrdiff_t>(r.messageEnd(m - 1)));
            writeSeed(out / "server_messages", stem + "-" + std::to_string(m), seed);
        }
        for (const Family &family : families) seedFamily(family, r, stem, out / family.name);
    }
    for (const Family &family : families)
        if (family.name == "cursor") seedCursors(family, out / family.name);
    return 0;
}
