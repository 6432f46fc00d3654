#include "decode/decoders.h"
#include "rfb/status.h"

// Placeholder until this decoder is written.
LONG decodeHextile(ClientContext *, LONG, LONG, LONG, LONG, bool) { return kStatusCorruptedData; }
