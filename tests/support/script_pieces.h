// A script that delivers bytes in pieces of a few bytes each, every piece
// read by the client before the next is sent, so a reader meets every
// boundary a slow network could give it.
#pragma once

#include <algorithm>
#include <vector>

#include "support/scripted_server.h"

inline Script inPieces(const std::vector<UBYTE> &bytes, size_t pieceSize) {
    Script script;
    for (size_t start = 0; start < bytes.size(); start += pieceSize) {
        const size_t end = std::min(bytes.size(), start + pieceSize);
        script.send(std::vector<UBYTE>(bytes.begin() + start, bytes.begin() + end)).awaitClientRead();
    }
    return script.close();
}
