#include "clipboard/cut_text.h"

#include <zlib.h>

#include <cstring>

#include "clipboard/clipboard.h"
#include "clipboard/text_forms.h"
#include "platform/byte_order.h"
#include "rfb/client_messages.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "rfb/connection_context.h"
#include "base/resources.h"

namespace {

// The flags word of the extended form: formats in the low bits, what the
// message does in the high ones.
constexpr ULONG kFormatText = 1UL << 0;
constexpr ULONG kFormatMask = 0xFFFF;
constexpr ULONG kActionCaps = 1UL << 24;
constexpr ULONG kActionRequest = 1UL << 25;
constexpr ULONG kActionPeek = 1UL << 26;
constexpr ULONG kActionNotify = 1UL << 27;
constexpr ULONG kActionProvide = 1UL << 28;
// What we take and do: text only, every action.
constexpr ULONG kOurCaps =
    kActionCaps | kActionRequest | kActionPeek | kActionNotify | kActionProvide | kFormatText;

constexpr ULONG kPiece = 16384;

LONG skip(ConnectionContext *context, ULONG length) {
    UBYTE unused[1];
    return readAndSkip(context, unused, 0, length);
}

ULONG formatCount(ULONG flags) {
    ULONG count = 0;
    for (ULONG bits = flags & kFormatMask; bits != 0; bits &= bits - 1) ++count;
    return count;
}

bool hasNonAscii(const UBYTE *text, ULONG length) {
    for (ULONG i = 0; i < length; ++i)
        if (text[i] >= 0x80) return true;
    return false;
}

LONG readLegacyText(ClipboardState *clipboard, ConnectionContext *context, ULONG length, bool noClipboard) {
    if (noClipboard || length > kLargestCutTextKept) return skip(context, length);
    auto *text = static_cast<UBYTE *>(allocClear(length + 1));
    if (text == nullptr) return skip(context, length);
    const LONG status = readExactly(context, text, length);
    // Classic cut text is ISO 8859-1, but some servers pass their desktop's
    // UTF-8 on unconverted; such text (beyond ASCII, and well-formed UTF-8,
    // which ISO 8859-1 text next to never is) is taken as what it is.
    if (status > 0 && hasNonAscii(text, length) && isUtf8(text, length))
        writeClipboardUtf8(clipboard, text, length);
    else if (status > 0)
        writeClipboard(clipboard, text, length);
    freeMemory(text);
    return status;
}

LONG sendCaps(ConnectionContext *context) {
    UBYTE sizes[4];
    storeBigEndian32(sizes, kLargestCutTextKept);
    return sendExtendedCutText(context, kOurCaps, sizes, sizeof sizes);
}

// Tells the server whether the clipboard holds text (it asks for it then).
LONG sendNotice(ClipboardState *clipboard, ConnectionContext *context) {
    ULONG length = 0;
    UBYTE *text = readClipboardUtf8(clipboard, &length);
    freeMemory(text);
    return sendExtendedCutText(context, kActionNotify | (text != nullptr ? kFormatText : 0), nullptr, 0);
}

// The clipboard's text as the extended form carries it: UTF-8 with CR LF line
// ends and a terminating zero, after its length, compressed.
LONG provideText(ClipboardState *clipboard, ConnectionContext *context) {
    ULONG length = 0;
    UBYTE *utf8 = readClipboardUtf8(clipboard, &length);
    if (utf8 == nullptr) return sendExtendedCutText(context, kActionProvide, nullptr, 0);
    ULONG wireLength = 0;
    UBYTE *wire = crlfFromLf(utf8, length, &wireLength);
    freeMemory(utf8);
    if (wire == nullptr) return kStatusOk;
    // The buffer has room for the zero after the text.
    const ULONG plainLength = 4 + wireLength + 1;
    auto *plain = static_cast<UBYTE *>(allocClear(plainLength));
    const uLong room = compressBound(plainLength) + 16;
    auto *packed = plain != nullptr ? static_cast<UBYTE *>(allocClear(room)) : nullptr;
    LONG status = kStatusOk;
    z_stream stream{};
    if (packed != nullptr && deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK) {
        storeBigEndian32(plain, wireLength + 1);
        std::memcpy(plain + 4, wire, wireLength);
        stream.next_in = plain;
        stream.avail_in = plainLength;
        stream.next_out = packed;
        stream.avail_out = static_cast<uInt>(room);
        // Flushed, not finished: some servers take the end of a stream in
        // this message for an error.
        const int code = deflate(&stream, Z_SYNC_FLUSH);
        const ULONG packedLength = static_cast<ULONG>(room - stream.avail_out);
        deflateEnd(&stream);
        if (code == Z_OK && stream.avail_in == 0)
            status = sendExtendedCutText(context, kActionProvide | kFormatText, packed, packedLength);
    }
    freeMemory(packed);
    freeMemory(plain);
    freeMemory(wire);
    // Text too large to send is left unsent, as in the classic form.
    return status == kStatusNoMemory ? kStatusOk : status;
}

// The text of a provide message: inflated as it is read, piece by piece, the
// first format's (text's) bytes kept up to the limit, everything after it
// read and dropped.
struct Inflated {
    UBYTE *text;
    ULONG length;
    bool complete;  // the stream ended with the text whole
};

Inflated inflateText(ConnectionContext *context, ULONG remaining, LONG *status) {
    Inflated result{nullptr, 0, false};
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        *status = skip(context, remaining);
        return result;
    }
    UBYTE in[kPiece];
    UBYTE out[kPiece];
    UBYTE sizeBytes[4];
    ULONG sizeHave = 0, wanted = 0, kept = 0;
    bool haveSize = false, failed = false;
    int code = Z_OK;
    *status = kStatusOk;
    while (remaining > 0 && *status > 0) {
        const ULONG n = remaining < kPiece ? remaining : kPiece;
        *status = readExactly(context, in, n);
        if (*status <= 0) break;
        remaining -= n;
        if (failed || code == Z_STREAM_END) continue;  // the rest is read and dropped
        stream.next_in = in;
        stream.avail_in = n;
        // On while input is left or the output filled up (more may be waiting).
        stream.avail_out = 0;
        while ((stream.avail_in > 0 || stream.avail_out == 0) && code == Z_OK) {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            code = inflate(&stream, Z_NO_FLUSH);
            if (code != Z_OK && code != Z_STREAM_END) {
                failed = true;
                break;
            }
            const ULONG produced = static_cast<ULONG>(sizeof out - stream.avail_out);
            for (ULONG i = 0; i < produced;) {
                if (!haveSize) {
                    sizeBytes[sizeHave++] = out[i++];
                    if (sizeHave < 4) continue;
                    wanted = loadBigEndian32(sizeBytes);
                    haveSize = true;
                    if (wanted > kLargestCutTextKept) failed = true;
                    else result.text = static_cast<UBYTE *>(allocClear(wanted + 1));
                    if (result.text == nullptr) failed = true;
                    if (failed) break;
                    continue;
                }
                const ULONG take = (wanted - kept) < (produced - i) ? (wanted - kept) : (produced - i);
                std::memcpy(result.text + kept, out + i, take);
                kept += take;
                i += take;
                if (kept == wanted) break;  // the other formats are not ours
            }
            if (failed) break;
        }
    }
    inflateEnd(&stream);
    result.length = kept;
    result.complete = !failed && haveSize && kept == wanted;
    return result;
}

LONG readProvide(ClipboardState *clipboard, ConnectionContext *context, ULONG flags, ULONG remaining,
                 bool noClipboard) {
    if (noClipboard || (flags & kFormatText) == 0) return skip(context, remaining);
    LONG status = kStatusOk;
    Inflated text = inflateText(context, remaining, &status);
    if (status > 0 && text.complete) {
        // The text ends at its zero; the clipboard's lines end in LF.
        ULONG length = 0;
        while (length < text.length && text.text[length] != 0) ++length;
        ULONG plainLength = 0;
        UBYTE *plain = lfFromCrlf(text.text, length, &plainLength);
        // Some servers pass their program's ISO 8859-1 text on unconverted.
        if (plain != nullptr && !isUtf8(plain, plainLength)) {
            ULONG wideLength = 0;
            UBYTE *wide = utf8FromLatin1(plain, plainLength, &wideLength);
            freeMemory(plain);
            plain = wide;
            plainLength = wideLength;
        }
        if (plain != nullptr) writeClipboardUtf8(clipboard, plain, plainLength);
        freeMemory(plain);
    }
    freeMemory(text.text);
    return status;
}

LONG readCaps(ConnectionContext *context, ULONG flags, ULONG remaining) {
    // One size for each format the server names, text's first.
    ULONG textLimit = 0;
    const ULONG sizes = formatCount(flags);
    for (ULONG i = 0; i < sizes && remaining >= 4; ++i) {
        UBYTE size[4];
        const LONG status = readExactly(context, size, sizeof size);
        if (status <= 0) return status;
        remaining -= 4;
        if (i == 0 && (flags & kFormatText)) textLimit = loadBigEndian32(size);
    }
    const LONG status = skip(context, remaining);
    if (status <= 0) return status;
    context->serverClipboardFlags = flags;
    context->serverClipboardTextLimit = textLimit;
    return sendCaps(context);
}

LONG readExtended(ClipboardState *clipboard, ConnectionContext *context, ULONG length, bool noClipboard) {
    if (length < 4) return kStatusCorruptedData;  // not even the flags word
    UBYTE flagBytes[4];
    LONG status = readExactly(context, flagBytes, sizeof flagBytes);
    if (status <= 0) return status;
    const ULONG flags = loadBigEndian32(flagBytes);
    const ULONG remaining = length - 4;
    if (flags & kActionCaps) return readCaps(context, flags, remaining);
    if (flags & kActionProvide) return readProvide(clipboard, context, flags, remaining, noClipboard);
    status = skip(context, remaining);
    if (status <= 0 || noClipboard) return status;
    if ((flags & kActionRequest) && (flags & kFormatText)) return provideText(clipboard, context);
    if (flags & kActionPeek) return sendNotice(clipboard, context);
    if ((flags & kActionNotify) && (flags & kFormatText) && (context->serverClipboardFlags & kActionRequest))
        return sendExtendedCutText(context, kActionRequest | kFormatText, nullptr, 0);
    return kStatusOk;
}

}  // namespace

LONG readServerCutText(ClipboardState *clipboard, ConnectionContext *context, const UBYTE fixed[8], bool noClipboard) {
    const ULONG length = loadBigEndian32(fixed + 4);
    if (length == 0) return kStatusOk;
    // A negative length is the extended form: its size is the length's magnitude.
    if (length & 0x80000000UL) return readExtended(clipboard, context, 0UL - length, noClipboard);
    return readLegacyText(clipboard, context, length, noClipboard);
}

LONG sendClipboard(ClipboardState *clipboard, ConnectionContext *context, bool noClipboard) {
    if (noClipboard) return kStatusOk;
    const ULONG serverFlags = context->serverClipboardFlags;
    // A server of the extended form hears of the change and asks for the
    // text when it wants it. One that cannot tell of changes itself is a
    // library server whose program may take only the classic form (x11vnc
    // drops extended text unseen): it gets that.
    if (serverFlags & kActionNotify) return sendNotice(clipboard, context);

    ULONG length = 0;
    UBYTE *text = readClipboard(clipboard, &length);
    if (text == nullptr) return kStatusOk;
    LONG status = kStatusOk;
    if (length > 0) status = sendCutText(context, text, length);
    freeMemory(text);
    // A text too large to put into one message is left unsent, like an
    // unreadable clipboard; the session goes on.
    return status == kStatusNoMemory ? kStatusOk : status;
}
