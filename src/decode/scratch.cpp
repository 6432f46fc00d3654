// The decoders' two scratch buffers: grown as one update needs them, released
// at its end so that nothing is held between updates.
#include "decode/framebuffer.h"
#include "decode/decode_context.h"
#include "base/resources.h"

namespace {

bool growBuffer(UBYTE **buffer, ULONG *capacity, ULONG size) {
    if (*capacity >= size) return true;
    freeMemory(*buffer);
    *buffer = nullptr;
    *capacity = 0;
    *buffer = static_cast<UBYTE *>(allocClear(size));
    if (*buffer == nullptr) return false;  // capacity stays 0: no later call may trust a missing buffer
    *capacity = size;
    return true;
}

}  // namespace

bool ensureScratch(DecodeContext *context, ULONG readBufferSize, ULONG decodeBufferSize) {
    if (!growBuffer(&context->readBuffer, &context->readBufferCapacity, readBufferSize)) return false;
    return growBuffer(&context->decodeBuffer, &context->decodeBufferCapacity, decodeBufferSize);
}

void releaseScratch(DecodeContext *context) {
    freeMemory(context->readBuffer);
    freeMemory(context->decodeBuffer);
    context->readBuffer = nullptr;
    context->decodeBuffer = nullptr;
    context->readBufferCapacity = 0;
    context->decodeBufferCapacity = 0;
}
