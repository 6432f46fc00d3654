#include "support/live_client.h"

#include <poll.h>

#include <fstream>

#include "decode/zlib_streams.h"
#include "render/render.h"
#include "rfb/client_messages.h"
#include "rfb/server_dispatch.h"
#include "rfb/socket.h"
#include "rfb/status.h"
#include "shell/resources.h"
#include "support/rfb_bytes.h"
#include "support/run_binary.h"
#include "support/scripted_server.h"
#include "support/stored_pixels.h"

LiveClient::LiveClient(UWORD port, bool withDecoders) : context(makeClientContext()) {
    copyString(context->host, "127.0.0.1", sizeof context->host);
    context->port = port;
    const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>(context->host)},
                            {SOCKTAG_PORT, context->port},
                            {TAG_DONE, 0}};
    context->connection = createConnection(tags);
    decodersReady = withDecoders && context->connection != nullptr && setUpDecoders(context.get());
}

LiveClient::~LiveClient() {
    if (decodersReady) tearDownDecoders(context.get());
    freeFramebuffer(&context->display.framebuffer);
    closeConnection(context->connection);
}

bool LiveClient::useFormat(const PixelFormat &format) {
    UBYTE wire[16];
    serialisePixelFormat(format, wire);
    if (sendSetPixelFormat(context.get(), wire) <= 0) return false;
    buildColourTable(&framebuffer(), &format);
    return allocateFramebuffer(&framebuffer(), &format, context->serverWidth, context->serverHeight);
}

bool LiveClient::useEncodings(const std::vector<LONG> &encodings) {
    RfbBytes message;
    message.u8(kClientSetEncodings).u8(0).u16(static_cast<ULONG>(encodings.size()));
    for (LONG encoding : encodings) message.s32(encoding);
    return sendBytes(context->connection, message.data(), static_cast<ULONG>(message.size())) > 0;
}

LONG LiveClient::awaitUpdate() {
    LONG status = kStatusOk;
    while (status > 0 && context->updateOutstanding != kNoUpdateOutstanding) {
        pollfd socket = {context->connection->descriptor, POLLIN, 0};
        if (poll(&socket, 1, 30000) != 1) return kStatusNetworkError;
        status = tally != nullptr ? dispatchCounting(context.get(), tally) : dispatchServerMessage(context.get());
    }
    return status;
}

LONG LiveClient::fullUpdate() {
    context->updateOutstanding = kFullOutstanding;
    LONG status = sendUpdateRequest(context.get(), false);
    return status > 0 ? awaitUpdate() : status;
}

LONG LiveClient::incrementalUpdate() {
    context->updateOutstanding = kIncrementalOutstanding;
    LONG status = sendUpdateRequest(context.get(), true);
    return status > 0 ? awaitUpdate() : status;
}

std::vector<ULONG> serverScreen(const std::string &display, ULONG width, ULONG height) {
    ProgramRun dump =
        runBinary("/bin/sh", {"-c", "xwd -root -silent -display \"$1\" | convert xwd:- rgb:-", "sh", display});
    std::vector<ULONG> pixels;
    if (dump.out.size() != size_t{width} * height * 3) return pixels;
    for (size_t i = 0; i < dump.out.size(); i += 3)
        pixels.push_back((ULONG{static_cast<UBYTE>(dump.out[i])} << 16) |
                         (ULONG{static_cast<UBYTE>(dump.out[i + 1])} << 8) | static_cast<UBYTE>(dump.out[i + 2]));
    return pixels;
}

std::string writeTestPicture(const std::string &directory, ULONG width, ULONG height, bool xwd) {
    const std::string file = directory + "/picture.ppm";
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (ULONG y = 0; y < height; ++y) {
        for (ULONG x = 0; x < width; ++x) {
            bool flat = x >= 40 && x < 70 && y >= 10 && y < 30;
            UBYTE rgb[3] = {static_cast<UBYTE>(flat ? 200 : x * 8), static_cast<UBYTE>(flat ? 30 : y * 4),
                            static_cast<UBYTE>(flat ? 90 : (x ^ y) * 16)};
            out.write(reinterpret_cast<const char *>(rgb), 3);
        }
    }
    out.close();
    if (!xwd) return file;
    const std::string converted = directory + "/picture.xwd";
    runBinary("/bin/sh", {"-c", "convert \"$1\" \"$2\"", "sh", file, converted});
    return converted;
}

void paintRoot(const std::string &display, const std::string &ppmFile) {
    // display may report failure after setting the background; the screen
    // dump taken afterwards is what counts.
    runBinary("/bin/sh", {"-c", "display -display \"$1\" -window root \"$2\"", "sh", display, ppmFile});
}

namespace {

// The colour a stored pixel shows, and one step of each stored field.
struct Shown {
    ULONG rgb;
    LONG tolerances[3];
};

Shown shownColour(const Framebuffer &fb, ULONG stored) {
    if (fb.bytesPerPixel == 4) return {stored, {0, 0, 0}};
    if (fb.bytesPerPixel == 2) {
        ULONG r = (stored >> 11) & 31, g = (stored >> 5) & 63, b = stored & 31;
        return {((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31), {9, 5, 9}};
    }
    return {fb.colourTable[stored & 0xFF], {37, 37, 85}};  // 3-3-2
}

}  // namespace

::testing::AssertionResult matchesScreen(const Framebuffer &fb, const std::vector<ULONG> &screen) {
    if (screen.size() != size_t{fb.width} * fb.height)
        return ::testing::AssertionFailure() << "screen dump of " << screen.size() << " pixels";
    for (ULONG y = 0; y < fb.height; ++y) {
        for (ULONG x = 0; x < fb.width; ++x) {
            Shown shown = shownColour(fb, storedAt(fb, x, y));
            ULONG want = screen[size_t{y} * fb.width + x];
            for (int field = 0; field < 3; ++field) {
                int shift = 16 - 8 * field;
                LONG got = (shown.rgb >> shift) & 0xFF, expected = (want >> shift) & 0xFF;
                if (got - expected > shown.tolerances[field] || expected - got > shown.tolerances[field])
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " shows " << std::hex
                                                         << shown.rgb << ", server has " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult convergesToScreen(LiveClient &client, const std::vector<ULONG> &screen) {
    if (client.fullUpdate() <= 0) return ::testing::AssertionFailure() << "full update failed";
    ::testing::AssertionResult match = matchesScreen(client.framebuffer(), screen);
    for (int answered = 0; answered < 20 && !match; ++answered) {
        if (client.incrementalUpdate() <= 0) return ::testing::AssertionFailure() << "incremental update failed";
        match = matchesScreen(client.framebuffer(), screen);
    }
    return match;
}
