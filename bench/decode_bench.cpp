// Decoding speed on recorded sessions of real servers (bench/recordings, made
// by tools/make_recordings.sh), ours beside libvncclient's in the same run.
//
// Each recording is replayed from memory through a socket pair: into our
// server-message dispatcher, and into an rfbClient that first reads a made-up
// handshake announcing the recording's size and pixel format. Only the
// decoding of the messages is timed. The report gives megapixels per second
// (rectangle area decoded, CopyRect included) for both, the ratio ours /
// theirs (above 1: we are faster), and how many pixels of the two final
// framebuffers differ.
//
//     decode_bench [--benchmark_filter=REGEX] [RECORDINGS_DIR]
#include <benchmark/benchmark.h>
#include <rfb/rfbclient.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "decode/framebuffer.h"
#include "decode/zlib_streams.h"
#include "recording_file.h"
#include "render/colour_table.h"
#include "rfb/pixel_format.h"
#include "render/render.h"
#include "shell/server_dispatch.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/resources.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes bytes into one end of a socket pair from its own thread, then ends
// the stream; the reader has the other end.
class Feeder {
public:
    explicit Feeder(const std::vector<uint8_t> &bytes) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_) != 0) {
            pair_[0] = pair_[1] = -1;
            return;
        }
        thread_ = std::thread([this, &bytes] {
            size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t k = send(pair_[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (k <= 0) break;
                sent += static_cast<size_t>(k);
            }
            shutdown(pair_[1], SHUT_WR);
        });
    }
    ~Feeder() {
        // The reader may stop early (a failure); closing its end ends the send.
        if (pair_[0] >= 0) close(pair_[0]);
        if (thread_.joinable()) thread_.join();
        if (pair_[1] >= 0) close(pair_[1]);
    }
    Feeder(const Feeder &) = delete;
    Feeder &operator=(const Feeder &) = delete;

    bool ready() const { return pair_[0] >= 0; }
    // The reader's end; whoever takes it closes it.
    int take() {
        const int descriptor = pair_[0];
        pair_[0] = -1;
        return descriptor;
    }

private:
    int pair_[2] = {-1, -1};
    std::thread thread_;
};

// ---- ours ------------------------------------------------------------------

struct OurSession {
    std::unique_ptr<ClientContext> context = std::make_unique<ClientContext>();
    Feeder feeder;
    bool ready = false;

    explicit OurSession(const recording::Recording &r) : feeder(r.stream) {
        ClientContext *c = context.get();
        setOptionDefaults(c->host, &c->port, c->password, &c->viewer, &c->protocol);
        c->updateHooks = {resizeOnDesktopSize, nullptr, c};
        attachDisplay(c);
        c->clipboardSignal = -1;
        c->viewer.noClipboard = 1;
        c->serverWidth = r.width;
        c->serverHeight = r.height;
        serialisePixelFormat(r.format, c->serverFormat);
        auto *connection = static_cast<SocketRecord *>(allocClear(sizeof(SocketRecord)));
        if (connection == nullptr || !feeder.ready()) return;
        connection->descriptor = feeder.take();
        c->connection = connection;
        Framebuffer &fb = c->display.framebuffer;
        buildColourTable(&fb, &r.format);
        ready = setUpDecoders(c) && allocateFramebuffer(&fb, &r.format, r.width, r.height);
    }
    ~OurSession() {
        tearDownDecoders(context.get());
        freeFramebuffer(&context->display.framebuffer);
        closeConnection(context->connection);
    }

    bool decode(size_t messages) {
        for (size_t i = 0; i < messages; ++i)
            if (dispatchServerMessage(context.get()) <= 0) return false;
        return true;
    }
};

// ---- libvncclient ----------------------------------------------------------

uint64_t decodedArea = 0;

void countArea(rfbClient *, int, int, int w, int h) { decodedArea += uint64_t(w) * uint64_t(h); }

// A 3.8 server with no authentication whose ServerInit announces the
// recording's framebuffer, followed by what the real server sent.
std::vector<uint8_t> withHandshake(const recording::Recording &r) {
    std::vector<uint8_t> bytes;
    const char version[] = "RFB 003.008\n";
    bytes.insert(bytes.end(), version, version + 12);
    const uint8_t security[] = {1, 1, 0, 0, 0, 0};  // one type, None; then SecurityResult OK
    bytes.insert(bytes.end(), security, security + sizeof security);
    uint8_t init[24] = {};
    storeBigEndian16(init, r.width);
    storeBigEndian16(init + 2, r.height);
    serialisePixelFormat(r.format, init + 4);
    const char name[] = "recording";
    storeBigEndian32(init + 20, sizeof name - 1);
    bytes.insert(bytes.end(), init, init + sizeof init);
    bytes.insert(bytes.end(), name, name + sizeof name - 1);
    bytes.insert(bytes.end(), r.stream.begin(), r.stream.end());
    return bytes;
}

struct TheirSession {
    rfbClient *client = rfbGetClient(8, 3, 4);
    Feeder feeder;
    bool ready = false;

    TheirSession(const recording::Recording &r, const std::vector<uint8_t> &bytes) : feeder(bytes) {
        if (client == nullptr || !feeder.ready()) return;
        client->sock = feeder.take();
        client->readTimeout = 0;
        if (!InitialiseRFBConnection(client)) return;
        // What SetFormatAndEncodings would have asked for: the recording's format.
        rfbPixelFormat &f = client->format;
        f.bitsPerPixel = r.format.bitsPerPixel;
        f.depth = r.format.depth;
        f.bigEndian = r.format.bigEndian;
        f.trueColour = r.format.trueColour;
        f.redMax = r.format.redMax;
        f.greenMax = r.format.greenMax;
        f.blueMax = r.format.blueMax;
        f.redShift = r.format.redShift;
        f.greenShift = r.format.greenShift;
        f.blueShift = r.format.blueShift;
        client->width = client->si.framebufferWidth;
        client->height = client->si.framebufferHeight;
        client->GotFrameBufferUpdate = countArea;
        ready = client->MallocFrameBuffer(client);
    }
    ~TheirSession() {
        if (client == nullptr) return;
        // The framebuffer and the cursor shape are the application's to free.
        free(client->frameBuffer);
        free(client->rcSource);
        free(client->rcMask);
        client->frameBuffer = client->rcSource = client->rcMask = nullptr;
        rfbClientCleanup(client);
    }

    bool decode(size_t messages) {
        for (size_t i = 0; i < messages; ++i)
            if (!HandleRFBServerMessage(client)) return false;
        return true;
    }
};

// Pixels of the two framebuffers that show different colours: theirs holds
// wire pixels, ours stored ones. Only the colour fields count: libvncclient's
// ZRLE leaves the byte beside a 3-byte pixel as it finds it, and a server's
// unused bits may reach either framebuffer.
uint64_t differingPixels(const Framebuffer &ours, const rfbClient *theirs) {
    const ULONG n = ours.wireBytesPerPixel;
    const PixelFormat &f = *ours.format;
    const ULONG colourBits = f.trueColour != 0 ? (ULONG{f.redMax} << f.redShift) | (ULONG{f.greenMax} << f.greenShift) |
                                                     (ULONG{f.blueMax} << f.blueShift)
                                               : 0xFFFFFFFFUL;
    uint64_t differing = 0;
    for (size_t i = 0; i < size_t{ours.width} * ours.height; ++i) {
        ULONG wire = 0;
        parsePixel(n, f.bigEndian != 0, theirs->frameBuffer + i * n, &wire);
        const ULONG want = convertPixel(&ours, wire & colourBits, n);
        ULONG stored = 0;
        if (ours.bytesPerPixel == 1) {
            stored = ours.pixels[i];
        } else if (ours.bytesPerPixel == 2) {
            uint16_t value;
            std::memcpy(&value, ours.pixels + 2 * i, 2);
            stored = value;
        } else {
            std::memcpy(&stored, ours.pixels + 4 * i, 4);
        }
        const ULONG storedColour = ours.redMask | ours.greenMask | ours.blueMask;
        if ((stored & storedColour) != (want & storedColour)) ++differing;
    }
    return differing;
}

struct Loaded {
    std::string name;
    recording::Recording recording;
    std::vector<uint8_t> theirBytes;
};

void benchmarkRecording(benchmark::State &state, const Loaded *loaded) {
    const recording::Recording &r = loaded->recording;
    const size_t messages = r.messageStarts.size();

    // Once, untimed: both decode the whole recording, the area is counted, the pictures compared.
    uint64_t differing = 0;
    {
        OurSession ours(r);
        TheirSession theirs(r, loaded->theirBytes);
        decodedArea = 0;
        if (!ours.ready || !ours.decode(messages)) return state.SkipWithError("ours failed to decode");
        if (!theirs.ready || !theirs.decode(messages)) return state.SkipWithError("libvncclient failed to decode");
        differing = differingPixels(ours.context->display.framebuffer, theirs.client);
    }
    const double megapixels = double(decodedArea) / 1e6;

    double ourSeconds = 0, theirSeconds = 0;
    for (auto _ : state) {
        OurSession ours(r);
        TheirSession theirs(r, loaded->theirBytes);
        if (!ours.ready || !theirs.ready) return state.SkipWithError("set-up failed");
        const Clock::time_point start = Clock::now();
        const bool ourDecode = ours.decode(messages);
        const Clock::time_point middle = Clock::now();
        const bool theirDecode = theirs.decode(messages);
        const Clock::time_point end = Clock::now();
        if (!ourDecode || !theirDecode) return state.SkipWithError("decoding failed");
        ourSeconds += std::chrono::duration<double>(middle - start).count();
        theirSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const double iterations = double(state.iterations());
    const double ours = megapixels * iterations / ourSeconds;
    const double theirs = megapixels * iterations / theirSeconds;
    state.counters["ours_MPps"] = ours;
    state.counters["libvnc_MPps"] = theirs;
    state.counters["ratio"] = ours / theirs;
    state.counters["differing_px"] = double(differing);
}

// Prints the counters only: the comparison is the result, not how long a run took.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &) override {
        std::printf("%-28s %12s %16s %8s %14s\n", "recording", "ours MP/s", "libvncclient MP/s", "ratio",
                    "differing px");
        return true;
    }
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            std::string name = run.benchmark_name();
            const size_t suffix = name.find("/manual_time");
            if (suffix != std::string::npos) name.erase(suffix);
            if (run.error_occurred) {
                std::printf("%-28s %s\n", name.c_str(), run.error_message.c_str());
                continue;
            }
            auto counter = [&](const char *name) {
                auto found = run.counters.find(name);
                return found == run.counters.end() ? 0.0 : double(found->second);
            };
            std::printf("%-28s %12.1f %16.1f %8.2f %14.0f\n", name.c_str(), counter("ours_MPps"),
                        counter("libvnc_MPps"), counter("ratio"), counter("differing_px"));
        }
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    std::string directory = FARSIGHT_RECORDINGS_DIR;
    if (argc > 1) directory = argv[1];
    rfbEnableClientLogging = FALSE;
    if (!openSocketLibrary()) {
        std::fputs("decode_bench: no TCP/IP stack\n", stderr);
        return 1;
    }

    std::vector<std::string> paths;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string path = entry.path().string();
        if (path.size() > 7 && path.compare(path.size() - 7, 7, ".rec.gz") == 0) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        std::fprintf(stderr, "decode_bench: no recordings in %s\n", directory.c_str());
        return 1;
    }

    std::vector<std::unique_ptr<Loaded>> loaded;
    for (const std::string &path : paths) {
        auto one = std::make_unique<Loaded>();
        const std::string problem = recording::read(path, one->recording);
        if (!problem.empty()) {
            std::fprintf(stderr, "decode_bench: %s\n", problem.c_str());
            return 1;
        }
        one->name = std::filesystem::path(path).filename().string();
        one->name.erase(one->name.size() - 7);
        one->theirBytes = withHandshake(one->recording);
        benchmark::RegisterBenchmark(one->name.c_str(), benchmarkRecording, one.get())
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        loaded.push_back(std::move(one));
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    closeSocketLibrary();
    return 0;
}
