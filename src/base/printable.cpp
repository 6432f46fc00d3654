#include "base/printable.h"

void makePrintable(const char *text, char *buffer, size_t size) {
    if (size == 0) return;
    size_t i = 0;
    for (; text != nullptr && text[i] != '\0' && i + 1 < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        buffer[i] = isTerminalSafe(c) ? static_cast<char>(c) : '?';
    }
    buffer[i] = '\0';
}
