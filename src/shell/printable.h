// Text from the server shown on a terminal: control bytes would let it move the
// cursor or rewrite the screen, so each unprintable byte becomes '?'.
#pragma once

#include <cstddef>

void makePrintable(const char *text, char *buffer, size_t size);
