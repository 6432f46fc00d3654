#include "decode/decoders.h"
#include "rfb/status.h"

// Placeholder until this decoder is written.
LONG decodeTight(ClientContext *, LONG, LONG, LONG, LONG) { return kStatusCorruptedData; }
