#include "support/encoding_tally.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>

#include "decode/decoders.h"
#include "rfb/encodings.h"
#include "shell/server_dispatch.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"

namespace {

constexpr int kPatienceSeconds = 30;
constexpr UBYTE kTightJpegControl = 0x90;

struct Named {
    LONG encoding;
    const char *name;
};

constexpr Named kOtherNames[] = {
    {kEncodingCopyRect, "CopyRect"},     {kEncodingXCursor, "XCursor"},
    {kEncodingRichCursor, "RichCursor"}, {kEncodingPointerPos, "PointerPos"},
    {kEncodingLastRect, "LastRect"},     {kEncodingDesktopSize, "DesktopSize"},
};

std::string nameOf(LONG encoding) {
    for (const EncodingEntry &entry : kEncodingTable)
        if (entry.number == encoding) return entry.name;
    for (const Named &named : kOtherNames)
        if (named.encoding == encoding) return named.name;
    return "encoding " + std::to_string(encoding);
}

// Waits for length bytes from the server and copies them without taking
// them, so that the decoder still reads them; a server that stalls mid-way
// fails the look instead of hanging the test.
bool peek(ClientContext *context, UBYTE *buffer, size_t length) {
    ByteSource *in = serverInput(context);
    while (bytesAvailable(in) < length) {
        pollfd socket = {context->connection->descriptor, POLLIN, 0};
        if (poll(&socket, 1, kPatienceSeconds * 1000) != 1) return false;
        // Whatever has arrived joins the buffered bytes.
        if (ensureBytes(in, bytesAvailable(in) + 1) <= 0) return false;
    }
    std::memcpy(buffer, in->next, length);
    return true;
}

// The message type is read; the padding byte and the rectangle count follow.
LONG countedUpdate(ClientContext *context, EncodingTally *tally) {
    UBYTE header[4] = {kServerFramebufferUpdate};
    LONG status = readExactly(context, header + 1, 3);
    if (status <= 0) return status;
    const ULONG count = (ULONG{header[2]} << 8) | header[3];
    const UBYTE single[4] = {header[0], header[1], 0, 1};
    for (ULONG i = 0; i < count; ++i) {
        UBYTE rectangle[13];
        if (!peek(context, rectangle, 12)) return kStatusNetworkError;
        const LONG encoding = static_cast<LONG>((ULONG{rectangle[8]} << 24) | (ULONG{rectangle[9]} << 16) |
                                                (ULONG{rectangle[10]} << 8) | rectangle[11]);
        ++tally->rectangles[encoding];
        const ULONG area = ((ULONG{rectangle[4]} << 8) | rectangle[5]) * ((ULONG{rectangle[6]} << 8) | rectangle[7]);
        ULONG &largest = tally->largest[encoding];
        if (area > largest) largest = area;
        if (encoding == kEncodingTight) {
            if (!peek(context, rectangle, 13)) return kStatusNetworkError;
            if ((rectangle[12] & 0xF0) == kTightJpegControl) ++tally->tightJpeg;
        }
        status = decodeFramebufferUpdate(context, single);
        if (status <= 0) return status;
        // Both end the update, whatever count said.
        if (encoding == kEncodingLastRect || encoding == kEncodingDesktopSize) break;
    }
    context->updateOutstanding = kNoUpdateOutstanding;
    return status;
}

ULONG countOf(const std::map<LONG, ULONG> &byEncoding, LONG encoding) {
    const auto found = byEncoding.find(encoding);
    return found == byEncoding.end() ? 0 : found->second;
}

}  // namespace

ULONG EncodingTally::of(LONG encoding) const { return countOf(rectangles, encoding); }

ULONG EncodingTally::largestOf(LONG encoding) const { return countOf(largest, encoding); }

void EncodingTally::add(const EncodingTally &other) {
    for (const auto &entry : other.rectangles) rectangles[entry.first] += entry.second;
    for (const auto &entry : other.largest)
        if (entry.second > largest[entry.first]) largest[entry.first] = entry.second;
    tightJpeg += other.tightJpeg;
}

std::string EncodingTally::describe() const {
    std::string text;
    for (const auto &entry : rectangles) {
        if (!text.empty()) text += ", ";
        text += nameOf(entry.first) + " " + std::to_string(entry.second);
        if (entry.first == kEncodingTight) text += " (JPEG " + std::to_string(tightJpeg) + ")";
        const ULONG area = largestOf(entry.first);
        if (area > 0) text += " (up to " + std::to_string(area) + " pixels)";
    }
    return text.empty() ? "no rectangles" : text;
}

LONG dispatchCounting(ClientContext *context, EncodingTally *tally) {
    UBYTE type;
    if (!peek(context, &type, 1)) return kStatusNetworkError;
    if (type != kServerFramebufferUpdate) return dispatchServerMessage(context);
    UBYTE taken;
    const LONG status = readExactly(context, &taken, 1);
    return status > 0 ? countedUpdate(context, tally) : status;
}
