// Letters of ISO 8859-1 in upper case, as names and keys compare them.
#pragma once

inline unsigned char latin1Upper(unsigned char c) {
    const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
    return lower ? static_cast<unsigned char>(c - 0x20) : c;
}
