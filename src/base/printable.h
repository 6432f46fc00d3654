// Text from the server shown on a terminal: control bytes would let it move the
// cursor or rewrite the screen, so each unprintable byte becomes '?'.
#pragma once

#include <cstddef>

// ISO 8859-1 letters (0xA0 and above) are safe; C0 controls, DEL and the C1
// controls (also the second byte of a UTF-8 encoded C1 control) are not.
inline bool isTerminalSafe(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }

// Copies text into buffer (cut to size - 1 and terminated) with every unsafe byte made '?'.
void makePrintable(const char *text, char *buffer, size_t size);
