// A viewer session whose server is a block of bytes: the fuzz targets' one
// harness. The input starts as ServerInit does (width, height, pixel format),
// with one more byte choosing the DEPTH the client asks for; the framebuffer
// is made as a real session makes it and shown 1:1 on a true-colour bitmap,
// so every decoder, the cursor, the colour map, cut text and resizes run all
// the way to the display.
//
//     input = width(2) height(2) pixel format(16) depth choice(1) rest...
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "decode/cursor.h"
#include "decode/framebuffer.h"
#include "decode/zlib_streams.h"
#include "platform/byte_order.h"
#include "platform/graphics.h"
#include "render/colour_table.h"
#include "render/direct.h"
#include "render/render.h"
#include "rfb/byte_source.h"
#include "rfb/pixel_format.h"
#include "rfb/socket.h"
#include "shell/client_context.h"
#include "shell/server_dispatch.h"

namespace fuzz {

constexpr size_t kPrefixBytes = 2 + 2 + 16 + 1;
// Bigger desktops only slow each run down; they find nothing smaller ones miss.
constexpr ULONG kLargestSide = 2048;
constexpr uint64_t kLargestArea = 1024 * 1024;
constexpr ULONG kDepths[] = {0, 3, 6, 8, 16, 32};

// What the client answers (capabilities, requests) goes into one end of a
// socket pair whose other end is emptied after each input, so that answering
// works and the paths after it are reached. Both ends are non-blocking: a
// full buffer is a failed send, never a hang.
class AnswerSink {
public:
    static AnswerSink &get() {
        static AnswerSink sink;
        return sink;
    }
    LONG descriptor() const { return ends_[0]; }
    void drain() {
        char unused[65536];
        while (ends_[1] >= 0 && read(ends_[1], unused, sizeof unused) > 0) {
        }
    }

private:
    AnswerSink() {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends_) != 0) ends_[0] = ends_[1] = -1;
        const int size = 4 << 20;
        if (ends_[0] >= 0) setsockopt(ends_[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    int ends_[2] = {-1, -1};
};

class Session {
public:
    // The input's bytes after the prefix become the server's; ready() is false
    // when the prefix describes nothing a session would show.
    Session(const uint8_t *data, size_t size) : context_(std::make_unique<ClientContext>()) {
        ClientContext *c = context_.get();
        setOptionDefaults(c->host, &c->port, c->password, &c->viewer, &c->protocol);
        c->clipboardSignal = -1;
        c->updateHooks = {resizeOnDesktopSize, nullptr, c};
        attachDisplay(c);
        connection_.descriptor = AnswerSink::get().descriptor();
        c->connection = &connection_;
        if (size < kPrefixBytes) return;
        width_ = loadBigEndian16(data);
        height_ = loadBigEndian16(data + 2);
        if (width_ < 1 || height_ < 1 || width_ > kLargestSide || height_ > kLargestSide ||
            uint64_t{width_} * height_ > kLargestArea)
            return;
        c->serverWidth = width_;
        c->serverHeight = height_;
        for (size_t i = 0; i < 16; ++i) c->serverFormat[i] = data[4 + i];
        c->protocol.depth = kDepths[data[20] % (sizeof kDepths / sizeof kDepths[0])];
        format_ = formatForDepth(c->protocol.depth, parsePixelFormat(c->serverFormat));
        Framebuffer *framebuffer = &c->display.framebuffer;
        buildColourTable(framebuffer, &format_);
        decodersUp_ = setUpDecoders(c);
        if (!decodersUp_ || !allocateFramebuffer(framebuffer, &format_, width_, height_)) return;
        if (!showOnBitMap()) return;
        // The bytes are copied: the byte source may rewrite what it holds.
        bytes_.reset(new UBYTE[size - kPrefixBytes + 1]);
        for (size_t i = kPrefixBytes; i < size; ++i) bytes_[i - kPrefixBytes] = data[i];
        openMemorySource(&memory_, bytes_.get(), static_cast<ULONG>(size - kPrefixBytes));
        c->input = &memory_.source;
        ready_ = true;
    }
    ~Session() {
        ClientContext *c = context_.get();
        hideCursor(c);
        freeCursor(c);
        if (decodersUp_) tearDownDecoders(c);
        freeDirect(&c->display);
        c->display.rastPort = nullptr;
        c->display.renderMode = kRenderNone;
        if (bitmap_ != nullptr) FreeBitMap(bitmap_);
        freeFramebuffer(&c->display.framebuffer);
        c->connection = nullptr;
        AnswerSink::get().drain();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool ready() const { return ready_; }
    ClientContext *context() { return context_.get(); }
    ULONG width() const { return width_; }
    ULONG height() const { return height_; }
    // Bytes of the server's input not taken yet.
    ULONG left() const { return memoryLeft(&memory_); }

    // Every server message in the input, as the session loop takes them,
    // until one ends the session (the input running out does).
    void dispatchAll() {
        LONG status = 1;
        while (status > 0) status = dispatchServerMessage(context_.get());
    }

private:
    bool showOnBitMap() {
        RenderTarget *display = &context_->display;
        bitmap_ = AllocBitMap(width_, height_, 24, 0, nullptr);
        if (bitmap_ == nullptr) return false;
        InitRastPort(&rastPort_);
        rastPort_.BitMap = bitmap_;
        display->rastPort = &rastPort_;
        display->renderMode = kRenderDirect;
        display->kind = 1;
        display->trueColour = 1;
        display->viewWidth = width_;
        display->viewHeight = height_;
        return setUpDirect(display);
    }

    std::unique_ptr<ClientContext> context_;
    SocketRecord connection_{};
    std::unique_ptr<UBYTE[]> bytes_;
    MemorySource memory_{};
    PixelFormat format_{};
    BitMap *bitmap_ = nullptr;
    RastPort rastPort_{};
    ULONG width_ = 0, height_ = 0;
    bool decodersUp_ = false;
    bool ready_ = false;
};

}  // namespace fuzz
