#include "decode/cursor.h"

#include "rfb/status.h"

// Placeholder until the cursor decoders exist: the shape is not followed.
LONG decodeRichCursor(ClientContext *, LONG, LONG, LONG, LONG) { return kStatusCorruptedData; }
LONG decodeXCursor(ClientContext *, LONG, LONG, LONG, LONG) { return kStatusCorruptedData; }
void moveCursor(ClientContext *, LONG, LONG) {}
void redrawCursor(ClientContext *) {}
void hideCursor(ClientContext *) {}
void freeCursor(ClientContext *) {}
