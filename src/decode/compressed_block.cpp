#include "decode/compressed_block.h"

#include <algorithm>

#include "decode/framebuffer.h"
#include "decode/wire_integers.h"
#include "rfb/socket.h"
#include "rfb/status.h"
#include "shell/client_context.h"

LONG readCompressedBlock(ClientContext *context, ULONG readRoom, uint64_t decodeRoom, ULONG *length) {
    UBYTE lengthBytes[4];
    const LONG status = readExactly(context, lengthBytes, 4);
    if (status <= 0) return status;
    *length = wireU32(lengthBytes);
    if (decodeRoom > 0xFFFFFFFFULL) return kStatusNoMemory;
    if (!ensureScratch(context, std::max(readRoom, *length), static_cast<ULONG>(decodeRoom))) return kStatusNoMemory;
    return readExactly(context, context->readBuffer, *length);
}
