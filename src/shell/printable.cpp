#include "shell/printable.h"

void makePrintable(const char *text, char *buffer, size_t size) {
    if (size == 0) return;
    size_t i = 0;
    for (; text != nullptr && text[i] != '\0' && i + 1 < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // ISO 8859-1 letters (0xA0 and above) are printable; C0, DEL and C1 controls are not.
        const bool printable = (c >= 0x20 && c < 0x7F) || c >= 0xA0;
        buffer[i] = printable ? static_cast<char>(c) : '?';
    }
    buffer[i] = '\0';
}
