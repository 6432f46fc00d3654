#include "latin1_utf8.h"

#include <cstring>

#include "utf8.h"

size_t writeUtf8FromLatin1(const uint8_t *text, size_t length, uint8_t *out) {
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = text[i];
        if (c < 0x80) {
            out[n++] = c;
        } else {
            out[n++] = static_cast<uint8_t>(0xC0 | (c >> 6));
            out[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        }
    }
    return n;
}

size_t writeLatin1FromUtf8(const uint8_t *text, size_t length, uint8_t *out) {
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        uint32_t code;
        i += decodeUtf8(text + i, length - i, &code);
        // kBrokenUtf8 is above 0xFF too.
        out[n++] = code <= 0xFF ? static_cast<uint8_t>(code) : '?';
    }
    return n;
}

namespace {

// Converts a C string through one of the writers above, whose result is at
// most `growth` times the text.
std::string convertText(const char *text, size_t growth, size_t (*write)(const uint8_t *, size_t, uint8_t *)) {
    if (text == nullptr) return std::string();
    const size_t length = std::strlen(text);
    std::string out(length * growth, '\0');
    out.resize(write(reinterpret_cast<const uint8_t *>(text), length, reinterpret_cast<uint8_t *>(out.data())));
    return out;
}

}  // namespace

std::string utf8FromLatin1Text(const char *text) { return convertText(text, 2, writeUtf8FromLatin1); }

std::string latin1FromUtf8Text(const char *text) { return convertText(text, 1, writeLatin1FromUtf8); }
