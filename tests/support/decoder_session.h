// The decoders' connection-wide state (inflate streams, cursor, Tight) for the
// length of one test, as connection set-up and clean-up hold it for a
// connection. Each test that decodes zlib data starts with fresh streams.
#pragma once

#include <gtest/gtest.h>

#include "decode/zlib_streams.h"
#include "shell/client_context.h"

struct DecoderSession {
    ClientContext *context;
    explicit DecoderSession(ClientContext *c) : context(c) { EXPECT_TRUE(setUpDecoders(context)); }
    ~DecoderSession() { tearDownDecoders(context); }
    DecoderSession(const DecoderSession &) = delete;
    DecoderSession &operator=(const DecoderSession &) = delete;
};
