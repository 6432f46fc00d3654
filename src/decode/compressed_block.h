// The data of a zlib-compressed rectangle as it comes: a 4-byte length, then
// that many bytes of the encoding's deflate stream.
#pragma once

#include <cstdint>

#include "platform/exec_types.h"

struct ClientContext;

// Reads the length, makes the scratch buffers big enough (the read buffer for
// the data and at least readRoom, the decode buffer decodeRoom) and reads the
// data into the read buffer; *length receives its size. A decodeRoom beyond
// what a buffer can have is kStatusNoMemory.
[[nodiscard]] LONG readCompressedBlock(ClientContext *context, ULONG readRoom, uint64_t decodeRoom, ULONG *length);
