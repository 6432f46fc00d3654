// A byte source of inflated bytes. A rectangle's compressed block is pulled
// from the connection in whatever pieces arrive, never past its stated
// length, and inflated into one fixed buffer only as far as the decoder reads:
// no buffer follows a length the server states, and a rectangle of any size
// decodes. The stream itself runs on across rectangles (its dictionary is the
// connection's), so every byte of the block goes through it: finishInflate
// feeds what the decoder did not need and drops the bytes that come out.
//
//     InflateSource inflater;
//     openInflateSource(&inflater, &state->zrle, in, length, kInflateAcceptStreamEnd);
//     ... read tiles from &inflater.source ...
//     status = finishInflate(&inflater);
#pragma once

#include "decode/zlib_streams.h"
#include "platform/exec_types.h"
#include "rfb/byte_source.h"

enum InflateEnd : UWORD {
    kInflateOkOnly = 0,           // every inflate result but Z_OK is corrupted data
    kInflateAcceptStreamEnd = 1,  // the end of the deflate stream is accepted
};

struct InflateSource {
    ByteSource source;  // the inflated bytes; read it like any other source
    ZStream *stream;
    ByteSource *compressed;  // the connection
    ULONG compressedLeft;    // bytes of this block not yet given to inflate
    UBYTE *buffer;
    ULONG capacity;
    UWORD acceptStreamEnd;  // InflateEnd
    UWORD ended;            // the deflate stream has ended
    UWORD outputPending;    // the last inflate filled its room: more may come without input
};

// Reads through stream the next compressedLength bytes of compressed, into
// buffer (capacity at least kLargestTake). Data that inflates to fewer bytes
// than are read, or that zlib refuses, is kStatusCorruptedData.
void openInflateSource(InflateSource *inflater, ZStream *stream, ByteSource *compressed, ULONG compressedLength,
                       UBYTE *buffer, ULONG capacity, InflateEnd end);
// Inflates the rest of the block and drops what it gives; afterwards the
// connection stands at the byte after the block. kStatusOk, the failing
// read's status, or kStatusCorruptedData when zlib refuses the rest.
[[nodiscard]] LONG finishInflate(InflateSource *inflater);
