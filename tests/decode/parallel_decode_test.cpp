// Rectangles decoded on worker tasks leave the framebuffer the reader alone
// leaves, and the display hears of them in the same order and the same
// words; a bad rectangle among them still ends the update with "Corrupted
// data", and a stream cut anywhere still ends cleanly. The ThreadSanitizer
// build runs these to watch the workers and the reader.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../tools/recording_file.h"
#include "base/status.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/parallel_decode.h"
#include "decode/update_hooks.h"
#include "render/colour_table.h"
#include "rfb/encodings.h"
#include "rfb/socket.h"
#include "shell/client_context.h"
#include "shell/server_dispatch.h"
#include "support/decoder_session.h"
#include "support/scripted_server.h"

namespace {

recording::Recording load(const std::string &name) {
    recording::Recording r;
    EXPECT_EQ(recording::read(std::string(FARSIGHT_SOURCE_DIR) + "/bench/recordings/" + name + ".rec.gz", r), "");
    return r;
}

// What the display is told, as text, in order.
struct HeardCalls {
    std::vector<std::string> calls;
    int updates = 0;
};

void noteCall(void *target, const std::string &call) { static_cast<HeardCalls *>(target)->calls.push_back(call); }
std::string box(LONG x, LONG y, LONG w, LONG h) {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

const UpdateSink kHearingSink = {
    [](void *target) { ++static_cast<HeardCalls *>(target)->updates; },
    [](void *target) { noteCall(target, "finish"); },
    [](void *target, LONG x, LONG y, LONG w, LONG h) { noteCall(target, "changed " + box(x, y, w, h)); },
    [](void *target, LONG x, LONG y, LONG w, LONG h, ULONG value) {
        noteCall(target, "filled " + box(x, y, w, h) + " " + std::to_string(value));
    },
    [](void *target, LONG sx, LONG sy, LONG x, LONG y, LONG w, LONG h) {
        noteCall(target, "copied " + box(sx, sy, 0, 0) + " " + box(x, y, w, h));
    },
    [](void *target, LONG x, LONG y, LONG w, LONG h) { noteCall(target, "now " + box(x, y, w, h)); },
    [](void *) {},
};

struct Outcome {
    std::vector<LONG> statuses;
    uint64_t checksum = 0;
    HeardCalls heard;
};

// The stream after ServerInit from a loopback peer, in the recording's format,
// decoded with this many workers (0: by the reader alone) until a message fails.
Outcome play(const recording::Recording &r, const std::vector<UBYTE> &bytes, ULONG workers) {
    Outcome outcome;
    ScriptedConnection peer(Script().send(bytes).close());
    if (!peer.connected()) {
        ADD_FAILURE() << "no loopback peer";
        return outcome;
    }
    ClientContext *context = peer.context();
    context->viewer.noClipboard = 1;
    context->serverWidth = r.width;
    context->serverHeight = r.height;
    serialisePixelFormat(r.format, context->serverFormat);
    context->decodeWorkers = workers;
    DecoderSession decoders(context);
    EXPECT_EQ(context->parallel != nullptr, workers >= 2);
    Framebuffer &framebuffer = context->display.framebuffer;
    buildColourTable(&framebuffer, &r.format);
    if (!allocateFramebuffer(&framebuffer, &r.format, r.width, r.height)) {
        ADD_FAILURE() << "no framebuffer";
        return outcome;
    }
    context->sink = &kHearingSink;
    context->sinkTarget = &outcome.heard;
    LONG status = kStatusOk;
    while (status > 0 && outcome.statuses.size() <= r.messageStarts.size() + 1) {
        status = dispatchServerMessage(context);
        outcome.statuses.push_back(status);
    }
    context->sink = nullptr;
    outcome.checksum = recording::framebufferChecksum(framebuffer);
    freeFramebuffer(&framebuffer);
    const linger abort = {1, 0};
    setsockopt(context->connection->descriptor, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    return outcome;
}

class ParallelRecordings : public ::testing::TestWithParam<const char *> {};

TEST_P(ParallelRecordings, WorkersLeaveTheReadersPictureAndTellTheDisplayTheSame) {
    const recording::Recording r = load(GetParam());
    ASSERT_FALSE(r.messageStarts.empty());
    const Outcome alone = play(r, r.stream, 0);
    const Outcome workers = play(r, r.stream, 4);
    EXPECT_EQ(alone.checksum, r.checksum);
    EXPECT_EQ(workers.checksum, r.checksum);
    EXPECT_EQ(workers.statuses, alone.statuses);
    EXPECT_EQ(workers.heard.updates, alone.heard.updates);
    ASSERT_EQ(workers.heard.calls.size(), alone.heard.calls.size());
    for (size_t i = 0; i < alone.heard.calls.size(); ++i)
        ASSERT_EQ(workers.heard.calls[i], alone.heard.calls[i]) << "call " << i;
}

// Cut inside its biggest update, a stream ends as it does without workers:
// with the input's end or "Corrupted data", the messages before it decoded.
TEST_P(ParallelRecordings, CutShortThroughTheWorkersEndsCleanly) {
    const recording::Recording r = load(GetParam());
    size_t biggest = 0;
    for (size_t i = 1; i < r.messageStarts.size(); ++i)
        if (r.messageEnd(i) - r.messageStarts[i] > r.messageEnd(biggest) - r.messageStarts[biggest]) biggest = i;
    const size_t start = r.messageStarts[biggest];
    const size_t length = r.messageEnd(biggest) - start;
    for (size_t k = 0; k < 16; ++k) {
        const size_t cut = start + length * k / 16 + (k % 3);
        const std::vector<UBYTE> bytes(r.stream.begin(), r.stream.begin() + static_cast<std::ptrdiff_t>(cut));
        const Outcome outcome = play(r, bytes, 4);
        ASSERT_EQ(outcome.statuses.size(), biggest + 1) << "cut at " << cut;
        const LONG last = outcome.statuses.back();
        EXPECT_TRUE(last == kStatusDisconnected || last == kStatusCorruptedData) << "cut at " << cut << ": " << last;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ParallelRecordings,
                         ::testing::Values("xvnc-raw", "xvnc-rre", "xvnc-hextile", "xvnc-tight",
                                           "xvnc-tight-jpeg", "x11vnc-corre", "xvnc-zrle"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

void putU16(std::vector<UBYTE> &out, ULONG value) {
    out.push_back(static_cast<UBYTE>(value >> 8));
    out.push_back(static_cast<UBYTE>(value));
}
void putU32(std::vector<UBYTE> &out, ULONG value) {
    putU16(out, value >> 16);
    putU16(out, value & 0xFFFF);
}
void putHeader(std::vector<UBYTE> &out, ULONG x, ULONG y, ULONG w, ULONG h, LONG encoding) {
    putU16(out, x);
    putU16(out, y);
    putU16(out, w);
    putU16(out, h);
    putU32(out, static_cast<ULONG>(encoding));
}

// Raw rectangles on either side of an RRE rectangle whose subrectangle lies
// outside the framebuffer: the bad one ends the update, workers or none.
TEST(ParallelDecoding, ABadRectangleAmongGoodOnesEndsTheUpdateWithCorruptedData) {
    const recording::Recording r = load("xvnc-raw");
    const ULONG n = r.format.bitsPerPixel / 8;
    std::vector<UBYTE> bytes(r.stream.begin(), r.stream.begin() + static_cast<std::ptrdiff_t>(r.messageEnd(0)));
    const size_t afterFirst = bytes.size();
    bytes.insert(bytes.end(), {0, 0, 0, 3});
    putHeader(bytes, 0, 0, 16, 16, kEncodingRaw);
    bytes.insert(bytes.end(), 16 * 16 * n, 0x5A);
    putHeader(bytes, 16, 0, 16, 16, kEncodingRre);
    putU32(bytes, 1);
    bytes.insert(bytes.end(), n, 0x11);  // background
    bytes.insert(bytes.end(), n, 0x22);
    putU16(bytes, 60000);  // far outside
    putU16(bytes, 0);
    putU16(bytes, 4);
    putU16(bytes, 4);
    putHeader(bytes, 32, 0, 16, 16, kEncodingRaw);
    bytes.insert(bytes.end(), 16 * 16 * n, 0x33);
    ASSERT_GT(bytes.size(), afterFirst);
    for (ULONG workers : {0UL, 4UL}) {
        const Outcome outcome = play(r, bytes, workers);
        ASSERT_EQ(outcome.statuses.size(), 2u) << workers << " workers";
        EXPECT_GT(outcome.statuses[0], 0);
        EXPECT_EQ(outcome.statuses[1], kStatusCorruptedData) << workers << " workers";
    }
}

}  // namespace

#include "support/encode_basic.h"
#include "support/encode_hextile.h"
#include "support/encode_tight.h"

namespace {

// A picture with runs long and short, for subrectangles of every size.
WirePicture pattern(const PixelFormat &format, ULONG width, ULONG height, ULONG seed) {
    const ULONG mask = format.bitsPerPixel >= 32 ? 0xFFFFFF : (1UL << format.bitsPerPixel) - 1;
    WirePicture picture(width, height);
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x)
            picture.at(x, y) = (((((x + seed) / 9) ^ (y / 6)) % 5) * 0x302010 + seed * 0x010101) & mask;
    return picture;
}

// Tight JPEG data of a picture of smooth shades.
std::vector<UBYTE> jpegRectangle(ULONG width, ULONG height) {
    std::vector<UBYTE> rgb;
    for (ULONG y = 0; y < height; ++y)
        for (ULONG x = 0; x < width; ++x) {
            rgb.push_back(static_cast<UBYTE>(x));
            rgb.push_back(static_cast<UBYTE>(y));
            rgb.push_back(static_cast<UBYTE>((x + y) / 2));
        }
    return tightJpegData(jpegImage(rgb, width, height, 90));
}

// The one good update of r decoded by the reader alone and with workers:
// the same statuses, pixels and calls.
void expectWorkersLeaveTheReadersPicture(const recording::Recording &r) {
    const Outcome alone = play(r, r.stream, 0);
    const Outcome workers = play(r, r.stream, 4);
    ASSERT_EQ(alone.statuses.size(), 2u);
    EXPECT_GT(alone.statuses[0], 0);
    EXPECT_EQ(workers.statuses, alone.statuses);
    EXPECT_EQ(workers.checksum, alone.checksum);
    EXPECT_EQ(workers.heard.calls, alone.heard.calls);
}

// One update of rectangles large enough for workers (Raw, Hextile, RRE, two
// Tight JPEG ones), with
// a CopyRect from one of them, a small rectangle over another and a small
// CoRRE one among them: the pixels and what the display hears are the same
// with workers as without.
TEST(ParallelDecoding, LargeRectanglesOnWorkersLeaveTheReadersPicture) {
    const recording::Recording shape = load("xvnc-raw");
    recording::Recording r;
    r.format = shape.format;
    r.width = 2048;
    r.height = 1100;
    const PixelFormat &format = r.format;
    std::vector<UBYTE> &bytes = r.stream;
    bytes = {0, 0, 0, 9};
    putHeader(bytes, 0, 0, 1024, 1024, kEncodingRaw);
    const std::vector<UBYTE> raw = encodeRaw(format, pattern(format, 1024, 1024, 1));
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    putHeader(bytes, 1024, 0, 512, 512, kEncodingHextile);
    const std::vector<UBYTE> hextile = encodeHextile(format, pattern(format, 512, 512, 2), {HextileTile::Plain});
    bytes.insert(bytes.end(), hextile.begin(), hextile.end());
    putHeader(bytes, 1536, 0, 512, 512, kEncodingRre);
    const std::vector<UBYTE> rre = encodeRre(format, pattern(format, 512, 512, 3));
    bytes.insert(bytes.end(), rre.begin(), rre.end());
    putHeader(bytes, 1100, 100, 40, 30, kEncodingRaw);  // over the Hextile one
    const std::vector<UBYTE> over = encodeRaw(format, pattern(format, 40, 30, 4));
    bytes.insert(bytes.end(), over.begin(), over.end());
    putHeader(bytes, 1024, 512, 512, 512, kEncodingHextile);
    const std::vector<UBYTE> mixed =
        encodeHextile(format, pattern(format, 512, 512, 5), {HextileTile::Plain, HextileTile::Raw, HextileTile::Plain});
    bytes.insert(bytes.end(), mixed.begin(), mixed.end());
    putHeader(bytes, 1600, 600, 64, 64, kEncodingCopyRect);  // from the Raw one
    putU16(bytes, 10);
    putU16(bytes, 20);
    putHeader(bytes, 1536, 512, 200, 100, kEncodingCoRre);
    const std::vector<UBYTE> corre = encodeCoRre(format, pattern(format, 200, 100, 6));
    bytes.insert(bytes.end(), corre.begin(), corre.end());
    const std::vector<UBYTE> jpeg = jpegRectangle(300, 300);
    putHeader(bytes, 1700, 700, 300, 300, kEncodingTight);
    bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
    putHeader(bytes, 1024, 780, 300, 300, kEncodingTight);
    bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
    r.messageStarts = {0};
    expectWorkersLeaveTheReadersPicture(r);
}

// A busy picture cut as Xvnc cuts it, into JPEG rectangles of just under 64K
// pixels, each followed by more small rectangles decoded on the reader than
// there are slots (they wait behind the JPEG ones on the workers in one
// slot), one of them over a pending JPEG rectangle: the same pixels and calls
// as the reader alone.
TEST(ParallelDecoding, JpegBandsWithManySmallRectanglesBehindThem) {
    const recording::Recording shape = load("xvnc-raw");
    recording::Recording r;
    r.format = shape.format;
    r.width = 1000;
    r.height = 9 * 72;
    const PixelFormat &format = r.format;
    const ULONG smallPerBand = 20;
    const ULONG rectangles = 9 * (1 + smallPerBand) + 1;
    std::vector<UBYTE> &bytes = r.stream;
    bytes = {0, 0};
    putU16(bytes, rectangles);
    const std::vector<UBYTE> jpeg = jpegRectangle(900, 72);
    for (ULONG band = 0; band < 9; ++band) {
        putHeader(bytes, 0, band * 72, 900, 72, kEncodingTight);
        bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
        for (ULONG i = 0; i < smallPerBand; ++i) {
            const ULONG y = band * 72 + (i % 9) * 8;
            if (i % 2 == 0) {
                putHeader(bytes, 900 + (i / 9) * 30, y, 30, 8, kEncodingRaw);
                const std::vector<UBYTE> raw = encodeRaw(format, pattern(format, 30, 8, band + i));
                bytes.insert(bytes.end(), raw.begin(), raw.end());
            } else {
                putHeader(bytes, 900 + (i / 9) * 30, y, 30, 8, kEncodingRre);
                const std::vector<UBYTE> rre = encodeRre(format, pattern(format, 30, 8, band * i));
                bytes.insert(bytes.end(), rre.begin(), rre.end());
            }
        }
    }
    putHeader(bytes, 400, 8 * 72 + 10, 40, 30, kEncodingRaw);  // over the last JPEG band
    const std::vector<UBYTE> over = encodeRaw(format, pattern(format, 40, 30, 7));
    bytes.insert(bytes.end(), over.begin(), over.end());
    r.messageStarts = {0};
    expectWorkersLeaveTheReadersPicture(r);
}

// What the display has heard in the test below, for its decoder.
HeardCalls *heardSoFar = nullptr;

bool heardOf(const std::string &call) {
    for (const std::string &heard : heardSoFar->calls)
        if (heard == call) return true;
    return false;
}

// A rectangle in the middle of which the socket runs dry until the JPEG
// rectangle before it, on a worker, has been shown while the reader waited.
LONG decodeWaitingForTheJpeg(DecodeContext *context, ByteSource *, LONG x, LONG y, LONG width, LONG height) {
    while (!heardOf("changed 0,0 1000x600")) {
        catchUpParallelUpdate(context->parallel);
        std::this_thread::yield();
    }
    showChanged(context, x, y, width, height);
    return kStatusOk;
}

// A JPEG rectangle on a worker, then two small ones decoded on the reader
// behind it (sharing a slot); the reader waits for the socket in the middle
// of the second, which shows what is done: what the second tells the display
// after that wait is still passed on, after the first.
TEST(ParallelDecoding, AWaitInsideARectangleBehindAPendingOneLosesNoneOfItsCalls) {
    const recording::Recording shape = load("xvnc-raw");
    ScriptedConnection peer(Script().close());
    ASSERT_TRUE(peer.connected());
    ClientContext *context = peer.context();
    context->serverWidth = 1100;
    context->serverHeight = 600;
    serialisePixelFormat(shape.format, context->serverFormat);
    context->decodeWorkers = 4;
    DecoderSession decoders(context);
    ASSERT_NE(context->parallel, nullptr);
    Framebuffer &framebuffer = context->display.framebuffer;
    buildColourTable(&framebuffer, &shape.format);
    ASSERT_TRUE(allocateFramebuffer(&framebuffer, &shape.format, 1100, 600));
    HeardCalls heard;
    heardSoFar = &heard;
    context->sink = &kHearingSink;
    context->sinkTarget = &heard;

    std::vector<UBYTE> bytes = jpegRectangle(1000, 600);
    const std::vector<UBYTE> raw = encodeRaw(shape.format, pattern(shape.format, 10, 10, 1));
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    MemorySource memory;
    openMemorySource(&memory, bytes.data(), static_cast<ULONG>(bytes.size()));
    ParallelDecoder *parallel = context->parallel;
    beginParallelUpdate(parallel, context);
    EXPECT_EQ(decodeRectangle(parallel, context, &memory.source, kEncodingTight, decodeTight, 0, 0, 1000, 600),
              kStatusOk);
    EXPECT_EQ(decodeRectangle(parallel, context, &memory.source, kEncodingRaw, decodeRaw, 1000, 0, 10, 10), kStatusOk);
    EXPECT_EQ(decodeRectangle(parallel, context, &memory.source, kEncodingRaw, decodeWaitingForTheJpeg, 1000, 20, 10,
                              10),
              kStatusOk);
    EXPECT_EQ(finishPendingRectangles(parallel, context), kStatusOk);
    context->sink = nullptr;
    heardSoFar = nullptr;
    freeFramebuffer(&framebuffer);
    const std::vector<std::string> expected = {"changed 0,0 1000x600", "changed 1000,0 10x10", "changed 1000,20 10x10"};
    EXPECT_EQ(heard.calls, expected);
}

}  // namespace
