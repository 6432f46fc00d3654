// The server-message path without a socket: a client context whose input is
// a block of memory, with the decoders' connection state and a framebuffer.
// The way a fuzzer or a test runs messages from bytes alone; piece > 0 hands
// the bytes over a few at a time, as a slow connection would.
//
//     MemorySession session(bytes, format, 64, 64, 3);
//     EXPECT_EQ(session.update(1), kStatusOk);
#pragma once

#include <memory>
#include <vector>

#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "decode/zlib_streams.h"
#include "rfb/byte_source.h"
#include "shell/server_dispatch.h"
#include "shell/client_context.h"
#include "support/scripted_server.h"

class MemorySession {
public:
    MemorySession(std::vector<UBYTE> bytes, const PixelFormat &format, ULONG width, ULONG height, ULONG piece = 0)
        : bytes_(std::move(bytes)), context_(makeClientContext()) {
        openMemorySource(&memory_, bytes_.data(), static_cast<ULONG>(bytes_.size()), piece);
        context_->input = &memory_.source;
        ready_ = setUpDecoders(context_.get()) &&
                 allocateFramebuffer(&context_->display.framebuffer, &format, width, height);
    }
    ~MemorySession() {
        tearDownDecoders(context_.get());
        freeFramebuffer(&context_->display.framebuffer);
    }
    MemorySession(const MemorySession &) = delete;
    MemorySession &operator=(const MemorySession &) = delete;

    // decodeFramebufferUpdate with the header of rectangleCount rectangles.
    [[nodiscard]] LONG update(ULONG rectangleCount) {
        const UBYTE header[4] = {0, 0, static_cast<UBYTE>(rectangleCount >> 8), static_cast<UBYTE>(rectangleCount)};
        return decodeFramebufferUpdate(context_.get(), header);
    }
    // One whole server message, as the session loop hands it over.
    [[nodiscard]] LONG dispatch() { return dispatchServerMessage(context_.get()); }

    bool ready() const { return ready_; }
    ClientContext *context() { return context_.get(); }
    Framebuffer &framebuffer() { return context_->display.framebuffer; }
    ULONG left() const { return memoryLeft(&memory_); }

private:
    std::vector<UBYTE> bytes_;
    std::unique_ptr<ClientContext> context_;
    MemorySource memory_{};
    bool ready_ = false;
};
