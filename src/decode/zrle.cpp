#include "decode/decoders.h"
#include "rfb/status.h"

// Placeholder until this decoder is written.
LONG decodeZrle(ClientContext *, LONG, LONG, LONG, LONG) { return kStatusCorruptedData; }
