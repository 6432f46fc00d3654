// The connection-wide inflate streams: started by set-up, ended by clean-up,
// and fresh again for the next connection.
#include <gtest/gtest.h>

#include <memory>

#include "decode/decoder_state.h"
#include "decode/zlib_streams.h"
#include "rfb/encodings.h"
#include "support/decode_cases.h"
#include "support/encode_zlib.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

TEST(DecoderState, SetUpStartsEveryStreamAndTearDownFreesTheState) {
    std::unique_ptr<ClientContext> context = makeClientContext();
    EXPECT_EQ(context->decoders, nullptr);
    ASSERT_TRUE(setUpDecoders(context.get()));
    ASSERT_NE(context->decoders, nullptr);
    DecoderState *state = context->decoders;
    for (ZStream *stream : {&state->zlibRaw, &state->zlibHexRaw, &state->zlibHexTile, &state->zrle})
        EXPECT_EQ(stream->live, 1);
    for (const ZStream &stream : state->tight) EXPECT_EQ(stream.live, 0);  // started on first use
    EXPECT_EQ(state->tightPaletteSize, 0u);
    EXPECT_NE(state->jpeg, nullptr);
    tearDownDecoders(context.get());
    EXPECT_EQ(context->decoders, nullptr);
    tearDownDecoders(context.get());  // nothing left to end: harmless
}

TEST(DecoderState, TwoContextsHaveStatesOfTheirOwn) {
    std::unique_ptr<ClientContext> first = makeClientContext();
    std::unique_ptr<ClientContext> second = makeClientContext();
    ASSERT_TRUE(setUpDecoders(first.get()));
    ASSERT_TRUE(setUpDecoders(second.get()));
    EXPECT_NE(first->decoders, second->decoders);
    tearDownDecoders(first.get());
    EXPECT_EQ(second->decoders->zrle.live, 1);
    tearDownDecoders(second.get());
}

TEST(DecoderState, EachConnectionStartsWithFreshStreams) {
    // Every connection's server starts a new deflate stream (with its zlib
    // header); the second decodes only if the first one's stream was ended
    // and started again in between.
    WirePicture picture(4, 2, 0x00336699);
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        Deflater server;
        UpdateRunner run(
            RfbBytes().rectangle(0, 0, 4, 2, kEncodingZlibRaw).append(encodeZlibRaw(server, kXrgbLittle, picture)),
            kXrgbLittle, 4, 2);
        ASSERT_TRUE(run.ready());
        ASSERT_TRUE(setUpDecoders(run.context()));
        EXPECT_GT(run.update(1), 0);
        EXPECT_EQ(storedAt(run.framebuffer(), 3, 1), 0x00336699u);
        tearDownDecoders(run.context());
    }
}
