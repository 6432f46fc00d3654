#include "rfb/byte_source.h"

#include <cstdint>
#include <cstring>

LONG readBytes(ByteSource *source, void *buffer, ULONG n) {
    auto *out = static_cast<UBYTE *>(buffer);
    for (;;) {
        const ULONG here = bytesAvailable(source) < n ? bytesAvailable(source) : n;
        if (here > 0) std::memcpy(out, source->next, here);
        source->next += here;
        out += here;
        n -= here;
        if (n == 0) return kStatusOk;
        // A large rest goes straight to the caller's buffer: no copy, and as
        // few receives as the connection allows.
        if (source->readDirect != nullptr && n >= kLargestTake) return source->readDirect(source, out, n);
        const LONG status = source->refill(source, n < kLargestTake ? n : kLargestTake);
        if (status <= 0) return status;
    }
}

LONG skipBytes(ByteSource *source, ULONG n) {
    for (;;) {
        const ULONG here = bytesAvailable(source) < n ? bytesAvailable(source) : n;
        source->next += here;
        n -= here;
        if (n == 0) return kStatusOk;
        const LONG status = source->refill(source, n < kLargestTake ? n : kLargestTake);
        if (status <= 0) return status;
    }
}

namespace {

LONG refillFromMemory(ByteSource *source, ULONG wanted) {
    auto *memory = static_cast<MemorySource *>(source->owner);
    UBYTE *const last = memory->data + memory->length;
    if (static_cast<ULONG>(last - source->next) < wanted) {
        source->end = last;
        return kStatusDisconnected;
    }
    UBYTE *end = source->next + wanted;
    if (memory->piece == 0) {
        end = last;
    } else {
        UBYTE *more = static_cast<ULONG>(last - source->end) > memory->piece ? source->end + memory->piece : last;
        if (more > end) end = more;
    }
    source->end = end;
    return kStatusOk;
}

LONG refillFailing(ByteSource *source, ULONG) {
    return static_cast<LONG>(reinterpret_cast<intptr_t>(source->owner));
}

}  // namespace

void openMemorySource(MemorySource *memory, UBYTE *data, ULONG length, ULONG piece) {
    memory->data = data;
    memory->length = length;
    memory->piece = piece;
    memory->source.next = data;
    memory->source.end = data + (piece == 0 || piece > length ? length : piece);
    memory->source.refill = refillFromMemory;
    memory->source.readDirect = nullptr;
    memory->source.owner = memory;
}

ULONG memoryLeft(const MemorySource *memory) {
    return static_cast<ULONG>(memory->data + memory->length - memory->source.next);
}

void openFailingSource(ByteSource *source, LONG status) {
    source->next = nullptr;
    source->end = nullptr;
    source->refill = refillFailing;
    source->readDirect = nullptr;
    source->owner = reinterpret_cast<void *>(static_cast<intptr_t>(status));
}
