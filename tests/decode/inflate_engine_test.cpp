// The inflate under the decoders' streams, whichever library the build
// chose: one stream across many sync-flushed blocks taken in any pieces, the
// zlib header checked, the end of a stream, and a stream that runs past 4 GiB.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "decode/inflate_engine.h"

namespace {

using Bytes = std::vector<UBYTE>;

struct EngineDeleter {
    void operator()(InflateEngine *engine) const { endInflateEngine(engine); }
};
using Engine = std::unique_ptr<InflateEngine, EngineDeleter>;

// Blocks of one deflate stream, each ended with a sync flush (or a finish).
std::vector<Bytes> deflateBlocks(const std::vector<Bytes> &inputs, int level, bool finishLast = false) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, level), Z_OK);
    std::vector<Bytes> blocks;
    for (size_t i = 0; i < inputs.size(); ++i) {
        Bytes out(deflateBound(&stream, inputs[i].size()) + 64);
        stream.next_in = const_cast<UBYTE *>(inputs[i].data());
        stream.avail_in = static_cast<uInt>(inputs[i].size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        EXPECT_NE(deflate(&stream, finishLast && i + 1 == inputs.size() ? Z_FINISH : Z_SYNC_FLUSH), Z_STREAM_ERROR);
        out.resize(out.size() - stream.avail_out);
        blocks.push_back(out);
    }
    deflateEnd(&stream);
    return blocks;
}

// Feeds the whole block in pieces of inPiece bytes, taking out pieces of
// outPiece, as the decoders do: what came out, and the last result.
Bytes inflateBlock(InflateEngine *engine, const Bytes &block, ULONG inPiece, ULONG outPiece, InflateResult *last) {
    Bytes out;
    Bytes room(outPiece);
    size_t at = 0;
    *last = kInflateGoesOn;
    for (;;) {
        InflateCall call{};
        call.in = block.data() + at;
        call.available = static_cast<ULONG>(std::min<size_t>(inPiece, block.size() - at));
        call.out = room.data();
        call.room = outPiece;
        *last = inflateSome(engine, &call);
        at += call.used;
        out.insert(out.end(), room.begin(), room.begin() + call.produced);
        if (*last != kInflateGoesOn) break;
        if (call.used == 0 && call.produced == 0 && (at == block.size() || call.available > 0)) break;
    }
    EXPECT_TRUE(at == block.size() || *last != kInflateGoesOn) << at << " of " << block.size() << " taken";
    return out;
}

Bytes screenLike(size_t size, unsigned seed) {
    Bytes bytes(size);
    unsigned state = seed;
    for (size_t i = 0; i < size; ++i) {
        if (i % 97 == 0) state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<UBYTE>((i % 4 == 3) ? 0 : (state >> (8 * (i % 3))) ^ (i / 4096));
    }
    return bytes;
}

}  // namespace

TEST(InflateEngine, OneStreamAcrossBlocksInAnyPieces) {
    std::vector<Bytes> inputs;
    for (unsigned i = 0; i < 6; ++i) inputs.push_back(screenLike(20000 + 7919 * i, i % 2));
    inputs.push_back(inputs[1]);  // the history of the earlier blocks is used
    const std::vector<Bytes> blocks = deflateBlocks(inputs, 6);
    struct Pieces {
        ULONG in, out;
    };
    for (const Pieces pieces : {Pieces{1, 1}, Pieces{3, 7}, Pieces{1 << 20, 4096}, Pieces{100, 1 << 20}}) {
        SCOPED_TRACE(testing::Message() << pieces.in << " in, " << pieces.out << " out");
        Engine engine(startInflateEngine());
        ASSERT_NE(engine, nullptr);
        for (size_t i = 0; i < blocks.size(); ++i) {
            InflateResult last;
            const Bytes out = inflateBlock(engine.get(), blocks[i], pieces.in, pieces.out, &last);
            ASSERT_EQ(last, kInflateGoesOn) << "block " << i;
            ASSERT_EQ(out, inputs[i]) << "block " << i;
        }
    }
}

TEST(InflateEngine, HeadersThatNoServerStreamHasAreRefused) {
    const Bytes good = deflateBlocks({Bytes(1000, 0x41)}, 6)[0];
    struct Case {
        const char *name;
        UBYTE first, second;
        InflateResult wanted;
    };
    const Case cases[] = {
        {"as deflate writes it", good[0], good[1], kInflateGoesOn},
        {"another method", 0x77, 0x01, kInflateRefused},
        {"a failing check", good[0], static_cast<UBYTE>(good[1] ^ 1), kInflateRefused},
        {"a preset dictionary", 0x78, 0xBB, kInflateRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes block = good;
        block[0] = c.first;
        block[1] = c.second;
        Engine engine(startInflateEngine());
        InflateResult last;
        const Bytes out = inflateBlock(engine.get(), block, 1, 4096, &last);
        EXPECT_EQ(last, c.wanted);
        if (c.wanted == kInflateGoesOn) EXPECT_EQ(out, Bytes(1000, 0x41));
    }
}

TEST(InflateEngine, TheEndOfAStreamIsSaid) {
    const Bytes input = screenLike(50000, 3);
    const std::vector<Bytes> blocks = deflateBlocks({input}, 9, true);
    Engine engine(startInflateEngine());
    InflateResult last;
    EXPECT_EQ(inflateBlock(engine.get(), blocks[0], 512, 3000, &last), input);
    EXPECT_EQ(last, kInflateEnded);
}

// A session's stream outlives 4 GiB of output: matches that reach back
// across that point are as good as any. A block of a periodic picture
// inflates the same after any whole number of periods, so one block sent
// again and again makes such a stream cheaply.
TEST(InflateEngine, AStreamRunsOnPastFourGibibytes) {
    // Blocks of 4 MiB: one starts exactly at 4 GiB, where a 32-bit count of
    // the output is back at 0.
    constexpr size_t kPeriod = 1024, kBlock = 4096 * kPeriod;
    Bytes period = screenLike(kPeriod, 11), chunk;
    for (size_t i = 0; i < kBlock / kPeriod; ++i) chunk.insert(chunk.end(), period.begin(), period.end());
    const std::vector<Bytes> blocks = deflateBlocks({chunk, chunk}, 1);
    Engine engine(startInflateEngine());
    Bytes room(kBlock);
    uint64_t total = 0;
    const uint64_t past = (uint64_t{1} << 32) + 2 * kBlock;
    for (size_t n = 0; total < past; ++n) {
        const Bytes &block = blocks[n == 0 ? 0 : 1];
        size_t at = 0, produced = 0;
        while (produced < kBlock) {
            InflateCall call{block.data() + at, static_cast<ULONG>(block.size() - at), room.data() + produced,
                             static_cast<ULONG>(kBlock - produced), 0, 0};
            const InflateResult result = inflateSome(engine.get(), &call);
            ASSERT_EQ(result, kInflateGoesOn) << "after " << total + produced << " bytes";
            ASSERT_TRUE(call.used > 0 || call.produced > 0) << "after " << total + produced << " bytes";
            at += call.used;
            produced += call.produced;
        }
        total += produced;
    }
    EXPECT_EQ(room, chunk);
}
