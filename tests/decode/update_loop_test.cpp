// The FramebufferUpdate loop over a real socket: pseudo-rectangles, the end
// of an update, rectangles that do not fit, and what is left unread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "decode/cursor.h"
#include "decode/decoders.h"
#include "decode/framebuffer.h"
#include "rfb/pixel_format.h"
#include "rfb/encodings.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "support/encode_basic.h"
#include "support/encode_cursor.h"
#include "support/rfb_bytes.h"
#include "support/stored_pixels.h"
#include "support/update_runner.h"

namespace {

const PixelFormat &kFormat = kFormat16MColours;
const char kTrailer[] = "NEXT";

RfbBytes &trailer(RfbBytes &bytes) { return bytes.append(kTrailer, 4); }

// The next four bytes on the connection, as text.
std::string nextBytes(ClientContext *context) {
    char buffer[4] = {};
    if (readExactly(context, buffer, 4) != 4) return "(nothing)";
    return std::string(buffer, 4);
}

// A sink that takes every hand-over and does nothing; a test sets the ones it watches.
UpdateSink quietSink() {
    return {
        [](void *) {},
        [](void *) {},
        [](void *, LONG, LONG, LONG, LONG) {},
        [](void *, LONG, LONG, LONG, LONG, ULONG) {},
        [](void *, LONG, LONG, LONG, LONG, LONG, LONG) {},
        [](void *, LONG, LONG, LONG, LONG) {},
        [](void *) {},
    };
}

RfbBytes rawPixel(ULONG x, ULONG y, ULONG rgb) {
    return RfbBytes().rectangle(x, y, 1, 1, kEncodingRaw).pixel(kFormat, rgb);
}

}  // namespace

TEST(UpdateLoop, EmptyUpdateSucceedsAndAllowsTheNextRequest) {
    RfbBytes bytes;
    UpdateRunner run(trailer(bytes), kFormat, 4, 4);
    ASSERT_TRUE(run.ready());
    run.context()->updateOutstanding = kIncrementalOutstanding;
    EXPECT_EQ(run.update(0), kStatusOk);
    EXPECT_EQ(run.context()->updateOutstanding, kNoUpdateOutstanding);
    EXPECT_EQ(nextBytes(run.context()), kTrailer);
}

TEST(UpdateLoop, EveryUpdateEndsWithTheCursorDrawnAgain) {
    // A 2 x 2 cursor shape and a pointer position, then an empty update after
    // the cursor was taken off: the empty update draws it again.
    RfbBytes bytes = RfbBytes().rectangle(0, 0, 2, 2, kEncodingRichCursor);
    bytes.append(encodeRichCursor(kFormat, WirePicture(2, 2, 0xFFFFFF), std::vector<UBYTE>(4, 1)));
    bytes.rectangle(3, 3, 0, 0, kEncodingPointerPos);
    UpdateRunner run(bytes, kFormat, 8, 8);
    ASSERT_TRUE(run.ready());
    run.context()->viewer.displayKind = kDisplayWindow;
    ASSERT_GT(run.update(2), 0);
    ASSERT_GT(run.context()->display.cursor.drawnWidth, 0);
    hideCursor(run.context());
    ASSERT_EQ(run.context()->display.cursor.drawnWidth, 0);
    EXPECT_EQ(run.update(0), kStatusOk);
    EXPECT_EQ(run.context()->display.cursor.drawnWidth, 2);
    EXPECT_EQ(run.context()->display.cursor.drawnX, 4);
    // The cursor is drawn over the display only: the framebuffer keeps the picture.
    for (ULONG value : storedPixels(run.framebuffer())) EXPECT_EQ(value, 0u);
    freeCursor(run.context());
}

TEST(UpdateLoop, RectanglesAreDrawnAndScratchReleased) {
    RfbBytes bytes = rawPixel(0, 0, 0x112233);
    bytes.append(rawPixel(3, 3, 0x445566).bytes);
    UpdateRunner run(trailer(bytes), kFormat, 4, 4);
    ASSERT_TRUE(run.ready());
    run.context()->updateOutstanding = kFullOutstanding;
    EXPECT_GT(run.update(2), 0);
    EXPECT_EQ(storedAt(run.framebuffer(), 0, 0), 0x112233u);
    EXPECT_EQ(storedAt(run.framebuffer(), 3, 3), 0x445566u);
    EXPECT_EQ(run.context()->readBuffer, nullptr);
    EXPECT_EQ(run.context()->readBufferCapacity, 0u);
    EXPECT_EQ(run.context()->updateOutstanding, kNoUpdateOutstanding);
    EXPECT_EQ(nextBytes(run.context()), kTrailer);
}

TEST(UpdateLoop, LastRectEndsTheUpdateAtOnce) {
    // The count promises three rectangles; LastRect comes first, so the Raw
    // rectangle after it is left on the connection.
    RfbBytes bytes = RfbBytes().rectangle(0, 0, 0, 0, kEncodingLastRect);
    UpdateRunner run(bytes.append(kTrailer, 4).append(rawPixel(0, 0, 0xFFFFFF).bytes), kFormat, 4, 4);
    ASSERT_TRUE(run.ready());
    run.context()->updateOutstanding = kIncrementalOutstanding;
    EXPECT_GT(run.update(3), 0);
    EXPECT_EQ(storedAt(run.framebuffer(), 0, 0), 0u);
    EXPECT_EQ(run.context()->updateOutstanding, kNoUpdateOutstanding);
    EXPECT_EQ(nextBytes(run.context()), kTrailer);
}

TEST(UpdateLoop, DesktopSizeResizesAndEndsTheUpdate) {
    RfbBytes bytes = rawPixel(1, 1, 0x00FF00);
    bytes.rectangle(0, 0, 7, 5, kEncodingDesktopSize);
    UpdateRunner run(trailer(bytes), kFormat, 4, 4);
    ASSERT_TRUE(run.ready());
    ClientContext *context = run.context();
    context->incrementalAllowed = 1;
    context->updateOutstanding = kIncrementalOutstanding;
    EXPECT_GT(run.update(3), 0);
    EXPECT_EQ(run.framebuffer().width, 7u);
    EXPECT_EQ(run.framebuffer().height, 5u);
    EXPECT_EQ(run.framebuffer().bytesPerPixel, 4u);
    EXPECT_EQ(context->serverWidth, 7u);
    EXPECT_EQ(context->serverHeight, 5u);
    EXPECT_EQ(context->incrementalAllowed, 0);  // the next request is a full one
    EXPECT_EQ(context->askOnce, 1);  // the own screen may be chosen again for the new size
    EXPECT_EQ(context->updateOutstanding, kNoUpdateOutstanding);
    for (ULONG value : storedPixels(run.framebuffer())) EXPECT_EQ(value, 0u);
    EXPECT_EQ(nextBytes(context), kTrailer);
}

// Past the largest desktop the session ends, and the reason line says why;
// a desktop just inside it is taken.
TEST(UpdateLoop, DesktopSizePastTheLargestDesktopEndsTheSessionSayingSo) {
    struct Case {
        ULONG width, height;
        LONG status;
    };
    const Case cases[] = {{65535, 65535, kStatusNoMemory}, {8193, 8192, kStatusNoMemory}, {65535, 2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RfbBytes bytes = RfbBytes().rectangle(0, 0, c.width, c.height, kEncodingDesktopSize);
        UpdateRunner run(bytes, kFormat16MColours, 4, 4);
        ASSERT_TRUE(run.ready());
        const LONG status = run.update(1);
        if (c.status == kStatusNoMemory) {
            EXPECT_EQ(status, kStatusNoMemory);
            EXPECT_NE(std::string(run.context()->failureReason).find(std::to_string(c.width) + " x " +
                                                                     std::to_string(c.height)),
                      std::string::npos)
                << run.context()->failureReason;
        } else {
            EXPECT_GT(status, 0);
            EXPECT_EQ(run.framebuffer().width, c.width);
        }
    }
}

TEST(UpdateLoop, PointerPositionMovesTheCursorOnePixelOn) {
    RfbBytes bytes = RfbBytes().rectangle(10, 20, 0, 0, kEncodingPointerPos);
    UpdateRunner run(trailer(bytes), kFormat, 64, 64);
    ASSERT_TRUE(run.ready());
    run.context()->viewer.displayKind = kDisplayWindow;
    EXPECT_GT(run.update(1), 0);
    EXPECT_EQ(run.context()->display.cursor.x, 11);
    EXPECT_EQ(run.context()->display.cursor.y, 21);
    EXPECT_EQ(nextBytes(run.context()), kTrailer);  // nothing follows its header

    RfbBytes again = RfbBytes().rectangle(10, 20, 0, 0, kEncodingPointerPos);
    UpdateRunner none(trailer(again), kFormat, 64, 64);
    ASSERT_TRUE(none.ready());
    none.context()->noDisplay = 1;
    EXPECT_GT(none.update(1), 0);
    EXPECT_EQ(none.context()->display.cursor.x, 0);
    EXPECT_EQ(none.context()->display.cursor.y, 0);
    EXPECT_EQ(nextBytes(none.context()), kTrailer);
}

TEST(UpdateLoop, UnknownEncodingIsCorrupted) {
    // Its data, if any, has no known length: the update cannot go on.
    RfbBytes bytes = RfbBytes().rectangle(0, 0, 1, 1, 3);
    bytes.append(rawPixel(0, 0, 0xFFFFFF).bytes);
    UpdateRunner run(bytes, kFormat, 4, 4);
    ASSERT_TRUE(run.ready());
    run.context()->updateOutstanding = kIncrementalOutstanding;
    EXPECT_EQ(run.update(2), kStatusCorruptedData);
    EXPECT_EQ(storedAt(run.framebuffer(), 0, 0), 0u);
    EXPECT_EQ(run.context()->updateOutstanding, kIncrementalOutstanding);  // left for the session to end
    EXPECT_EQ(run.context()->readBuffer, nullptr);
}

TEST(UpdateLoop, RectanglesOutsideTheFramebufferAreCorruptedForEveryDecoder) {
    const LONG encodings[] = {kEncodingRaw,     kEncodingCopyRect, kEncodingRre,     kEncodingCoRre, kEncodingHextile,
                              kEncodingZlibRaw, kEncodingTight,    kEncodingZlibHex, kEncodingZrle};
    struct Placement {
        ULONG x, y, width, height;
    } const placements[] = {{1, 0, 8, 1}, {0, 5, 1, 4}, {8, 0, 1, 1}, {65535, 65535, 65535, 65535}, {0, 0, 65535, 1}};
    for (LONG encoding : encodings) {
        for (const Placement &p : placements) {
            SCOPED_TRACE(testing::Message() << "encoding " << encoding << " at " << p.x << "," << p.y << " "
                                            << p.width << "x" << p.height);
            // Enough data follows for any decoder that wrongly went ahead.
            RfbBytes bytes = RfbBytes().rectangle(p.x, p.y, p.width, p.height, encoding);
            bytes.append(std::vector<UBYTE>(64, 0));
            UpdateRunner run(bytes, kFormat, 8, 8);
            ASSERT_TRUE(run.ready());
            EXPECT_EQ(run.update(1), kStatusCorruptedData);
            for (ULONG value : storedPixels(run.framebuffer())) EXPECT_EQ(value, 0u);
        }
    }
}

TEST(UpdateLoop, MixedUpdateCutAnywhereFails) {
    const PixelFormat &format = kFormat65536Colours;
    WirePicture picture(4, 3, pixelValueOf(format, 0x808080));
    picture.at(1, 1) = pixelValueOf(format, 0xFF0000);
    RfbBytes bytes;
    bytes.rectangle(0, 0, 4, 3, kEncodingRaw).append(encodeRaw(format, picture));
    bytes.rectangle(4, 0, 4, 3, kEncodingRre).append(encodeRre(format, picture));
    bytes.rectangle(0, 3, 4, 3, kEncodingCoRre).append(encodeCoRre(format, picture));
    bytes.rectangle(4, 3, 4, 3, kEncodingCopyRect).append(encodeCopyRect(0, 0));
    bytes.rectangle(9, 9, 0, 0, kEncodingPointerPos);

    UpdateRunner whole(bytes, format, 8, 6);
    ASSERT_TRUE(whole.ready());
    EXPECT_GT(whole.update(5), 0);
    for (ULONG y = 0; y < 6; ++y)
        for (ULONG x = 0; x < 8; ++x)
            EXPECT_EQ(storedAt(whole.framebuffer(), x, y), picture.at(x % 4, y % 3)) << x << "," << y;

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        UpdateRunner run(std::vector<UBYTE>(bytes.bytes.begin(), bytes.bytes.begin() + cut), format, 8, 6);
        ASSERT_TRUE(run.ready());
        run.context()->updateOutstanding = kIncrementalOutstanding;
        EXPECT_LE(run.update(5), 0);
        EXPECT_EQ(run.context()->updateOutstanding, kIncrementalOutstanding);
        EXPECT_EQ(run.context()->readBuffer, nullptr);
    }
}

// A session asks for the next update before it draws this one, unless new
// settings must reach the server first; other callers leave the asking to
// themselves.
TEST(UpdateLoop, TheNextRequestGoesOutBeforeTheUpdateIsDrawn) {
    struct Case {
        const char *name;
        UWORD requestBeforeDrawing, settingsChanged;
        ULONG outstandingWhenDrawn;
    };
    const Case cases[] = {
        {"session", 1, 0, kIncrementalOutstanding},
        {"session with settings waiting", 1, 1, kNoUpdateOutstanding},
        {"no session", 0, 0, kNoUpdateOutstanding},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RfbBytes bytes = rawPixel(0, 0, 0x112233);
        UpdateRunner run(trailer(bytes), kFormat, 4, 4);
        ASSERT_TRUE(run.ready());
        ClientContext *context = run.context();
        context->viewer.displayKind = kDisplayWindow;
        context->incrementalAllowed = 1;
        context->updateOutstanding = kIncrementalOutstanding;
        context->requestBeforeDrawing = c.requestBeforeDrawing;
        context->settingsChanged = c.settingsChanged;
        struct Seen {
            ClientContext *context;
            ULONG outstanding = 99;
        } seen{context};
        UpdateSink sink = quietSink();
        sink.finish = [](void *target) {
            auto *s = static_cast<Seen *>(target);
            s->outstanding = s->context->updateOutstanding;
        };
        context->sink = &sink;
        context->sinkTarget = &seen;
        EXPECT_GT(run.update(1), 0);
        EXPECT_EQ(seen.outstanding, c.outstandingWhenDrawn);
        EXPECT_EQ(context->updateOutstanding, c.outstandingWhenDrawn);
        context->sink = nullptr;
        EXPECT_EQ(nextBytes(context), kTrailer);
    }
}

// When the reader has to wait for the rest of an update, what it has taken
// in so far is handed on to be drawn: the second half of this rectangle is
// sent only once that has happened.
TEST(UpdateLoop, WhileTheReaderWaitsWhatCameSoFarIsDrawn) {
    constexpr ULONG kWidth = 8, kBand = 32;
    RfbBytes first = RfbBytes().rectangle(0, 0, kWidth, 2 * kBand, kEncodingRaw);
    RfbBytes second;
    for (ULONG i = 0; i < kWidth * kBand; ++i) {
        first.pixel(kFormat, 0x102030);
        second.pixel(kFormat, 0x405060);
    }
    Gate gate;
    UpdateRunner run(Script().send(first).waitFor(gate).send(second).send(kTrailer), kFormat, kWidth, 2 * kBand);
    ASSERT_TRUE(run.ready());
    ClientContext *context = run.context();
    struct Seen {
        Gate *gate;
        std::vector<std::string> events;
    } seen{&gate, {}};
    UpdateSink sink = quietSink();
    sink.finish = [](void *target) { static_cast<Seen *>(target)->events.push_back("finish"); };
    sink.changed = [](void *target, LONG, LONG y, LONG, LONG height) {
        static_cast<Seen *>(target)->events.push_back("rows " + std::to_string(y) + "+" + std::to_string(height));
    };
    sink.catchUp = [](void *target) {
        auto *s = static_cast<Seen *>(target);
        s->events.push_back("catch up");
        // A wait before the first band is whole comes too early.
        if (std::find(s->events.begin(), s->events.end(), "rows 0+32") != s->events.end()) s->gate->open();
    };
    context->sink = &sink;
    context->sinkTarget = &seen;
    // Without a catch-up both sides would wait for ever: past a generous
    // deadline the rest is sent all the same, and the test fails.
    std::promise<void> updated;
    std::future<void> done = updated.get_future();
    bool gaveUp = false;
    std::thread watchdog([&] {
        if (done.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
            gaveUp = true;
            gate.open();
        }
    });
    EXPECT_GT(run.update(1), 0);
    updated.set_value();
    watchdog.join();
    EXPECT_FALSE(gaveUp) << "no catch-up while the reader waited";
    context->sink = nullptr;
    // Waits may come anywhere; one of them between the two bands.
    const auto at = [&](const std::string &event) {
        return std::find(seen.events.begin(), seen.events.end(), event) - seen.events.begin();
    };
    const auto firstBand = at("rows 0+32"), secondBand = at("rows 32+32");
    ASSERT_LT(secondBand, static_cast<long>(seen.events.size()));
    EXPECT_NE(std::find(seen.events.begin() + firstBand, seen.events.begin() + secondBand, "catch up"),
              seen.events.begin() + secondBand);
    EXPECT_EQ(seen.events.back(), "finish");
    EXPECT_EQ(context->beforeWait.call, nullptr);  // only an update's waits draw
    EXPECT_EQ(nextBytes(context), kTrailer);
}
