// DES on single 8-byte blocks, with the key bits of each byte taken least
// significant first (the convention of VNC authentication).
#pragma once

#include "platform/exec_types.h"

enum DesDirection : int { kDesEncrypt = 0, kDesDecrypt = 1 };

// Builds the one module-wide key schedule used by every following block.
void desSetKey(const UBYTE key[8], int direction);
// In place allowed.
void desEncryptBlock(const UBYTE input[8], UBYTE output[8]);
