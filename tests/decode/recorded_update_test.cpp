// Update streams of real servers (Xvnc and x11vnc, recorded by
// tools/record_updates into bench/recordings) replayed through the
// dispatcher from a loopback peer: each decodes to its last message and
// leaves the framebuffer the live session had. Cut short anywhere, the update
// being read ends with a read failure or "Corrupted data", never a crash or a
// hang, and the messages before it still decode.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../tools/recording_file.h"
#include "decode/framebuffer.h"
#include "render/colour_table.h"
#include "render/render.h"
#include "shell/server_dispatch.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "support/decoder_session.h"
#include "rfb/byte_source.h"
#include "support/scripted_server.h"

namespace {

const char *const kRecordings[] = {"xvnc-raw",  "xvnc-rre",        "xvnc-hextile", "xvnc-zrle",
                                   "xvnc-tight", "xvnc-tight-jpeg", "x11vnc-corre", "x11vnc-zlib"};

recording::Recording load(const std::string &name) {
    recording::Recording r;
    const std::string problem =
        recording::read(std::string(FARSIGHT_SOURCE_DIR) + "/bench/recordings/" + name + ".rec.gz", r);
    EXPECT_EQ(problem, "");
    return r;
}

struct Replayed {
    std::vector<LONG> statuses;  // of each message read, up to the first that ended the stream
    uint64_t checksum = 0;
};

// Plays bytes as the server's stream after ServerInit into a fresh session in
// the recording's pixel format, one message after another until one fails.
Replayed replay(const recording::Recording &r, const std::vector<UBYTE> &bytes, bool checksum) {
    Replayed replayed;
    ScriptedConnection peer(Script().send(bytes).close());
    if (!peer.connected()) {
        ADD_FAILURE() << "no loopback peer";
        return replayed;
    }
    ClientContext *context = peer.context();
    context->viewer.noClipboard = 1;
    context->serverWidth = r.width;
    context->serverHeight = r.height;
    serialisePixelFormat(r.format, context->serverFormat);
    DecoderSession decoders(context);
    Framebuffer &framebuffer = context->display.framebuffer;
    buildColourTable(&framebuffer, &r.format);
    if (!allocateFramebuffer(&framebuffer, &r.format, r.width, r.height)) {
        ADD_FAILURE() << "no framebuffer";
        return replayed;
    }
    // A stream of n messages is read in n + 1 reads at most: a decoder that
    // stays on after the end would show here as one read too many.
    LONG status = kStatusOk;
    while (status > 0 && replayed.statuses.size() <= r.messageStarts.size()) {
        status = dispatchServerMessage(context);
        replayed.statuses.push_back(status);
    }
    if (checksum) replayed.checksum = recording::framebufferChecksum(framebuffer);
    freeFramebuffer(&framebuffer);
    // Hundreds of replays in a row would otherwise leave as many loopback
    // ports waiting out TIME_WAIT, and a parallel test run can run out of
    // them: the connection ends with a reset instead.
    const linger abort = {1, 0};
    setsockopt(context->connection->descriptor, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    return replayed;
}

std::vector<UBYTE> firstBytes(const recording::Recording &r, size_t count) {
    return std::vector<UBYTE>(r.stream.begin(), r.stream.begin() + static_cast<std::ptrdiff_t>(count));
}

// Every cut near the start of the message (its header, the first rectangle
// headers and what follows them) and at its end, and evenly spread ones in
// between.
std::vector<size_t> cutPoints(size_t length, size_t denseHead, size_t spread, size_t denseTail) {
    std::set<size_t> cuts;
    for (size_t c = 0; c < std::min(length, denseHead); ++c) cuts.insert(c);
    for (size_t c = length > denseTail ? length - denseTail : 0; c < length; ++c) cuts.insert(c);
    if (length > denseHead)
        for (size_t k = 1; k < spread; ++k) cuts.insert(denseHead + (length - denseHead) * k / spread);
    return std::vector<size_t>(cuts.begin(), cuts.end());
}

class RecordedUpdates : public ::testing::TestWithParam<const char *> {};

TEST_P(RecordedUpdates, DecodeToTheEndAndLeaveTheRecordedPicture) {
    const recording::Recording r = load(GetParam());
    ASSERT_FALSE(r.messageStarts.empty());
    const Replayed replayed = replay(r, r.stream, true);

    // Every message handled, then the next one's type byte finds the stream's end.
    ASSERT_EQ(replayed.statuses.size(), r.messageStarts.size() + 1);
    for (size_t i = 0; i < r.messageStarts.size(); ++i) EXPECT_GT(replayed.statuses[i], 0) << "message " << i;
    EXPECT_EQ(replayed.statuses.back(), kStatusDisconnected);
    EXPECT_EQ(replayed.checksum, r.checksum);
}

// The full update, and the biggest update after it (which runs on in the zlib
// streams the earlier ones left); every cut of the latter replays everything
// before it, so it gets fewer.
TEST_P(RecordedUpdates, CutShortEndWithAReadFailureOrCorruptedData) {
    const recording::Recording r = load(GetParam());
    ASSERT_FALSE(r.messageStarts.empty());
    size_t biggest = 0;
    for (size_t i = 1; i < r.messageStarts.size(); ++i)
        if (biggest == 0 || r.messageEnd(i) - r.messageStarts[i] > r.messageEnd(biggest) - r.messageStarts[biggest])
            biggest = i;
    struct Cuts {
        size_t message, denseHead, spread, denseTail;
    };
    std::vector<Cuts> plan = {{0, 256, 48, 8}};
    if (biggest != 0) plan.push_back({biggest, 32, 8, 4});

    for (const Cuts &cuts : plan) {
        const size_t start = r.messageStarts[cuts.message];
        const size_t length = r.messageEnd(cuts.message) - start;
        for (size_t cut : cutPoints(length, cuts.denseHead, cuts.spread, cuts.denseTail)) {
            const Replayed replayed = replay(r, firstBytes(r, start + cut), false);
            ASSERT_EQ(replayed.statuses.size(), cuts.message + 1) << "message " << cuts.message << " cut after " << cut;
            for (size_t before = 0; before < cuts.message; ++before) EXPECT_GT(replayed.statuses[before], 0);
            const LONG last = replayed.statuses.back();
            EXPECT_TRUE(last == kStatusDisconnected || last == kStatusCorruptedData)
                << "message " << cuts.message << " cut after " << cut << " of " << length << " bytes ended with "
                << last;
        }
    }
}

// A session cut at every byte of its first 64 KiB and at a thousand offsets
// after that, read from memory: each cut ends the session cleanly, with the
// input's end or "Corrupted data" (a cut inside compressed data), and the
// messages before the cut all decode. The sanitizer build watches every read
// and allocation of it.
TEST(RecordedSession, CutAtEveryByteOfItsStartAndAThousandLaterOffsetsEndsCleanly) {
    const recording::Recording r = load("xvnc-hextile");
    ASSERT_FALSE(r.messageStarts.empty());
    std::vector<size_t> cuts;
    const size_t head = std::min<size_t>(r.stream.size(), 64 * 1024);
    for (size_t c = 0; c <= head; ++c) cuts.push_back(c);
    for (size_t k = 1; k <= 1000; ++k) cuts.push_back(head + (r.stream.size() - head) * k / 1000);

    std::unique_ptr<ClientContext> owner = makeClientContext();
    ClientContext *context = owner.get();
    context->viewer.noClipboard = 1;
    context->serverWidth = r.width;
    context->serverHeight = r.height;
    serialisePixelFormat(r.format, context->serverFormat);
    Framebuffer &framebuffer = context->display.framebuffer;
    buildColourTable(&framebuffer, &r.format);
    ASSERT_TRUE(allocateFramebuffer(&framebuffer, &r.format, r.width, r.height));
    std::vector<UBYTE> bytes;
    for (size_t cut : cuts) {
        bytes.assign(r.stream.begin(), r.stream.begin() + static_cast<std::ptrdiff_t>(cut));
        MemorySource memory;
        openMemorySource(&memory, bytes.data(), static_cast<ULONG>(bytes.size()));
        context->input = &memory.source;
        ASSERT_TRUE(setUpDecoders(context));
        // Messages wholly before the cut decode; the one it falls in, and only
        // that one, ends the session.
        size_t whole = 0;
        while (whole < r.messageStarts.size() && r.messageEnd(whole) <= cut) ++whole;
        LONG status = kStatusOk;
        size_t read = 0;
        while (status > 0 && read <= r.messageStarts.size()) {
            status = dispatchServerMessage(context);
            ++read;
        }
        tearDownDecoders(context);
        context->input = nullptr;
        ASSERT_EQ(read, whole + 1) << "cut at " << cut;
        ASSERT_TRUE(status == kStatusDisconnected || (status == kStatusCorruptedData && read == whole + 1))
            << "cut at " << cut << " ended with " << status;
        if (status == kStatusCorruptedData) {
            ASSERT_LT(cut, r.messageEnd(whole)) << "cut at " << cut;
        }
    }
    freeFramebuffer(&framebuffer);
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordedUpdates, ::testing::ValuesIn(kRecordings),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
