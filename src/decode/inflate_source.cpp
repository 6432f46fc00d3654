#include "decode/inflate_source.h"

#include <cstring>

namespace {

// One inflate call into out, with as much of the block as is at hand (none
// when output is still pending inside the stream). *produced 0 with kStatusOk means
// that nothing more will come: the block is used up or the stream has ended.
LONG inflateFromBlock(InflateSource *inflater, UBYTE *out, ULONG room, ULONG *produced) {
    *produced = 0;
    ByteSource *compressed = inflater->compressed;
    for (;;) {
        if (inflater->ended) return kStatusOk;
        if (!inflater->outputPending) {
            if (inflater->compressedLeft == 0) return kStatusOk;
            const LONG status = ensureBytes(compressed, 1);
            if (status <= 0) return status;
        }
        const ULONG atHand = bytesAvailable(compressed);
        InflateCall call{};
        call.in = compressed->next;
        call.available = atHand < inflater->compressedLeft ? atHand : inflater->compressedLeft;
        call.out = out;
        call.room = room;
        const InflateResult result = inflateSome(inflater->stream->engine, &call);
        compressed->next += call.used;
        inflater->compressedLeft -= call.used;
        *produced = call.produced;
        inflater->outputPending = call.produced == room ? 1 : 0;
        if (result == kInflateRefused) return kStatusCorruptedData;
        if (result == kInflateEnded) {
            if (inflater->acceptStreamEnd == kInflateOkOnly) return kStatusCorruptedData;
            inflater->ended = 1;
            inflater->outputPending = 0;
        }
        if (*produced > 0) return kStatusOk;
        // Input at hand that the stream will not take (it wants a dictionary,
        // say) would have us turn here for ever.
        if (call.used == 0 && call.available > 0 && !inflater->ended) return kStatusCorruptedData;
    }
}

LONG refillByInflating(ByteSource *source, ULONG wanted) {
    auto *inflater = static_cast<InflateSource *>(source->owner);
    if (wanted > inflater->capacity) return kStatusCorruptedData;  // no reader asks for that much
    ULONG have = bytesAvailable(source);
    if (source->next != inflater->buffer) {
        std::memmove(inflater->buffer, source->next, have);
        source->next = inflater->buffer;
        source->end = inflater->buffer + have;
    }
    while (have < wanted) {
        ULONG produced = 0;
        const LONG status = inflateFromBlock(inflater, inflater->buffer + have, inflater->capacity - have, &produced);
        if (status <= 0) return status;
        // The block is used up before the rectangle is complete.
        if (produced == 0) return kStatusCorruptedData;
        have += produced;
        source->end += produced;
    }
    return kStatusOk;
}

}  // namespace

void openInflateSource(InflateSource *inflater, ZStream *stream, ByteSource *compressed, ULONG compressedLength,
                       UBYTE *buffer, ULONG capacity, InflateEnd end) {
    inflater->source.next = buffer;
    inflater->source.end = buffer;
    inflater->source.refill = refillByInflating;
    inflater->source.readDirect = nullptr;
    inflater->source.owner = inflater;
    inflater->stream = stream;
    inflater->compressed = compressed;
    inflater->compressedLeft = compressedLength;
    inflater->buffer = buffer;
    inflater->capacity = capacity;
    inflater->acceptStreamEnd = end;
    inflater->ended = 0;
    inflater->outputPending = 0;
}

LONG finishInflate(InflateSource *inflater) {
    // What the decoder left unread is dropped with the rest.
    inflater->source.next = inflater->source.end = inflater->buffer;
    for (;;) {
        ULONG produced = 0;
        const LONG status = inflateFromBlock(inflater, inflater->buffer, inflater->capacity, &produced);
        if (status <= 0) return status;
        if (produced == 0) break;
    }
    // After the end of the stream nothing more is inflated: the rest of the
    // block is stepped over.
    const ULONG left = inflater->compressedLeft;
    inflater->compressedLeft = 0;
    return skipBytes(inflater->compressed, left);
}
