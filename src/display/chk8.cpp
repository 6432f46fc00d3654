#include "display/chk8.h"

#include "platform/byte_order.h"

Chk8Picture readChk8(const UBYTE *block) {
    const ULONG paletteCount = loadBigEndian16(block + 8);
    return {loadBigEndian16(block + 4), loadBigEndian16(block + 6),
            block + kChk8HeaderSize + paletteCount * kChk8PaletteEntrySize};
}
