// A viewer session whose server is a block of bytes: the fuzz targets' one
// harness. The input starts as ServerInit does (width, height, pixel format),
// with one more byte choosing the DEPTH the client asks for; the framebuffer
// is made as a real session makes it and shown 1:1 on a true-colour bitmap,
// so every decoder, the cursor, the colour map, cut text and resizes run all
// the way to the display.
//
//     input = width(2) height(2) pixel format(16) depth choice(1) rest...
#pragma once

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
#include "shell/client_context.h"
#include "shell/server_dispatch.h"

namespace fuzz {

constexpr size_t kPrefixBytes = 2 + 2 + 16 + 1;
// Bigger desktops only slow each run down; they find nothing smaller ones miss.
constexpr ULONG kLargestSide = 2048;
constexpr uint64_t kLargestArea = 1024 * 1024;
constexpr ULONG kDepths[] = {0, 3, 6, 8, 16, 32};

class Session {
public:
    // The input's bytes after the prefix become the server's; ready() is false
    // when the prefix describes nothing a session would show.
    Session(const uint8_t *data, size_t size) : context_(std::make_unique<ClientContext>()) {
        ClientContext *c = context_.get();
        setOptionDefaults(c->host, &c->port, c->password, &c->viewer, &c->protocol);
        c->clipboardSignal = -1;
        c->resizeHook = resizeOnDesktopSize;
        attachDisplay(c);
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
