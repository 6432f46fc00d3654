#include "config/stored_password.h"

#include <array>
#include <cstdio>

#include "platform/dos.h"
#include "base/des.h"

namespace {

constexpr char kKeyVariable[] = "FarsightKey";
constexpr char kBuiltInKey[] = "5e1f9a3c7b24d086";
// Position n stands for the value n.
constexpr char kAlphabet[] = "7d3f0a95c1e4b862";
constexpr size_t kKeyDigits = 16;
constexpr size_t kBlockSize = 8;

constexpr bool isPermutationOfHexDigits(const char *alphabet) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (size_t d = 0; d < 16; ++d) {
        int seen = 0;
        for (size_t i = 0; i < 16; ++i) seen += alphabet[i] == kDigits[d] ? 1 : 0;
        if (seen != 1) return false;
    }
    return alphabet[16] == '\0';
}
static_assert(isPermutationOfHexDigits(kAlphabet), "the digit alphabet must hold each hexadecimal digit once");

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 16 hexadecimal digits, byte 0 first; false for anything else.
bool parseKey(const char *text, size_t length, std::array<UBYTE, kBlockSize> *key) {
    if (length != kKeyDigits) return false;
    for (size_t i = 0; i < kBlockSize; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        (*key)[i] = static_cast<UBYTE>(high * 16 + low);
    }
    return true;
}

std::array<UBYTE, kBlockSize> programKey() {
    std::array<UBYTE, kBlockSize> key = {};
    char setting[64];
    const LONG length = GetVar(kKeyVariable, setting, sizeof setting, GVF_GLOBAL_ONLY);
    if (length >= 0) {
        // A longer value was cut to fit: it is not 16 digits either.
        const bool whole = IoErr() == length;
        if (whole && parseKey(setting, static_cast<size_t>(length), &key)) return key;
        // The value stays unprinted: it is meant to be a secret.
        std::fprintf(stderr, "farsight: %s is not 16 hexadecimal digits; the built-in key is used\n", kKeyVariable);
    }
    parseKey(kBuiltInKey, kKeyDigits, &key);
    return key;
}

int alphabetPosition(char c) {
    for (int i = 0; i < 16; ++i) {
        if (kAlphabet[i] == c) return i;
    }
    return -1;
}

}  // namespace

void encodePassword(CONST_STRPTR plain, char stored[kStoredPasswordCapacity]) {
    UBYTE block[kBlockSize] = {};
    for (size_t i = 0; plain != nullptr && i < kBlockSize && plain[i] != '\0'; ++i) block[i] = static_cast<UBYTE>(plain[i]);
    const std::array<UBYTE, kBlockSize> key = programKey();
    desSetKey(key.data(), kDesEncrypt);
    desEncryptBlock(block, block);
    for (size_t i = 0; i < kBlockSize; ++i) {
        stored[2 * i] = kAlphabet[block[i] & 15];
        stored[2 * i + 1] = kAlphabet[block[i] >> 4];
    }
    stored[kKeyDigits] = '\0';
}

void decodePassword(CONST_STRPTR stored, char password[9]) {
    // Characters past the end of a short text count as NUL, which is no digit.
    char digits[kKeyDigits] = {};
    for (size_t i = 0; stored != nullptr && i < kKeyDigits && stored[i] != '\0'; ++i) digits[i] = stored[i];
    UBYTE block[kBlockSize];
    for (size_t i = 0; i < kBlockSize; ++i) {
        const int low = alphabetPosition(digits[2 * i]);
        const int high = alphabetPosition(digits[2 * i + 1]);
        block[i] = (low >= 0 && high >= 0) ? static_cast<UBYTE>(high * 16 + low) : 0;
    }
    const std::array<UBYTE, kBlockSize> key = programKey();
    desSetKey(key.data(), kDesDecrypt);
    desEncryptBlock(block, block);
    for (size_t i = 0; i < kBlockSize; ++i) password[i] = static_cast<char>(block[i]);
    password[kBlockSize] = '\0';
}
