// Which encodings a server really used: the rectangles of each
// FramebufferUpdate are counted by encoding type as they arrive, and each is
// still decoded by the update loop itself.
#pragma once

#include <map>
#include <string>

#include "platform/exec_types.h"

struct ClientContext;

struct EncodingTally {
    std::map<LONG, ULONG> rectangles;  // by encoding type
    ULONG tightJpeg = 0;               // Tight rectangles sent as JPEG
    std::map<LONG, ULONG> largest;     // the most pixels one rectangle covered, by encoding type

    ULONG of(LONG encoding) const;
    ULONG largestOf(LONG encoding) const;
    void add(const EncodingTally &other);
    // "Raw 3 (up to 600 pixels), CopyRect 1 (up to 80 pixels), Tight 12 (JPEG 4) (up to 4096 pixels)".
    std::string describe() const;
};

// Handles one server message as dispatchServerMessage does. A FramebufferUpdate
// is handed to decodeFramebufferUpdate one rectangle at a time, after a look
// at the rectangle's header (and a Tight rectangle's control byte) still
// waiting on the socket; tally counts them.
[[nodiscard]] LONG dispatchCounting(ClientContext *context, EncodingTally *tally);
