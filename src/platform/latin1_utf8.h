// ISO 8859-1 (the system's text: titles, clips, cut text) to UTF-8 (the
// host's and the servers' Unicode text) and back: the one converter each way,
// for the host edge here and for the clipboard exchange above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the text as UTF-8 to out, which has room for twice its length;
// returns the bytes written.
size_t writeUtf8FromLatin1(const uint8_t *text, size_t length, uint8_t *out);
// Writes the UTF-8 text as ISO 8859-1 to out, which has room for its length;
// returns the bytes written. A character ISO 8859-1 lacks, and a broken
// sequence, becomes '?'.
size_t writeLatin1FromUtf8(const uint8_t *text, size_t length, uint8_t *out);

// The same for C strings (none reads as empty).
std::string utf8FromLatin1Text(const char *text);
std::string latin1FromUtf8Text(const char *text);
