// Where the server's bytes come from: the connection's read-ahead buffer, a
// block of memory (tests, fuzzing), or the inflated output of a zlib stream.
// A reader asks once that n bytes be there (ensureBytes) and then takes them
// straight from memory; only the refill behind that one check ever waits,
// receives or inflates.
//
//     LONG status = ensureBytes(in, 1 + n);   // the subencoding and a pixel
//     if (status <= 0) return status;
//     UBYTE subencoding = takeU8(in);
//     const UBYTE *pixel = takeBytes(in, n);
//
// The bytes between next and end belong to the reader until it moves past
// them: it may rewrite them in place (convert pixels) before it takes them.
#pragma once

#include "platform/exec_types.h"
#include "base/status.h"
#include "rfb/wire_integers.h"

struct ByteSource {
    UBYTE *next;  // first byte not yet taken
    UBYTE *end;   // end of the bytes at hand
    // Makes at least wanted (at most kLargestTake) bytes available from next
    // on, moving what is left to the front of its buffer: kStatusOk, or the
    // status that ended the wait (0 the input ended, below 0 an error or a
    // command served meanwhile). Called only when fewer are at hand.
    LONG (*refill)(ByteSource *source, ULONG wanted);
    // Optional: reads n bytes beyond the ones at hand straight into buffer, for
    // reads too large to pass through the buffer (returns as refill does).
    LONG (*readDirect)(ByteSource *source, UBYTE *buffer, ULONG n);
    void *owner;  // the refill's own record
};

// The most bytes one ensureBytes may ask for; every source's buffer holds at
// least this many.
constexpr ULONG kLargestTake = 16384;

inline ULONG bytesAvailable(const ByteSource *source) { return static_cast<ULONG>(source->end - source->next); }

[[nodiscard]] inline LONG ensureBytes(ByteSource *source, ULONG n) {
    if (bytesAvailable(source) >= n) return kStatusOk;
    return source->refill(source, n);
}

// After ensureBytes: taking from memory, no checks.
inline UBYTE takeU8(ByteSource *source) { return *source->next++; }
inline ULONG takeU16(ByteSource *source) {
    source->next += 2;
    return wireU16(source->next - 2);
}
inline ULONG takeU32(ByteSource *source) {
    source->next += 4;
    return wireU32(source->next - 4);
}
inline UBYTE *takeBytes(ByteSource *source, ULONG n) {
    UBYTE *bytes = source->next;
    source->next += n;
    return bytes;
}

// Copies exactly n bytes (any number) into buffer: kStatusOk or the failing
// status. A read of 0 bytes succeeds without touching the input.
[[nodiscard]] LONG readBytes(ByteSource *source, void *buffer, ULONG n);
// Steps over n bytes (any number).
[[nodiscard]] LONG skipBytes(ByteSource *source, ULONG n);

// Bytes in memory as a source. piece 0 shows them all at once; otherwise they
// come piece bytes at a time (never fewer than a reader asks for), as from a
// slow connection. Past the end the input has ended: kStatusDisconnected.
// The bytes must stay writable and alive while the source is read.
struct MemorySource {
    ByteSource source;
    UBYTE *data;
    ULONG length;
    ULONG piece;
};
void openMemorySource(MemorySource *memory, UBYTE *data, ULONG length, ULONG piece = 0);
// Bytes of the memory not yet taken.
[[nodiscard]] ULONG memoryLeft(const MemorySource *memory);

// A source with nothing behind it: every refill fails with status.
void openFailingSource(ByteSource *source, LONG status);
