/*
 * Checks the DES routines against known answers, by round trips and in the key order VNC uses, and
 * compares them with vncpasswd where that is installed. The hex helpers turn test data into blocks
 * and results back into text, so a failure prints readable values. Key and direction are given to
 * desSetKey and not to desEncryptBlock, so the key set last governs the blocks that follow. That
 * is why run sets the key again before each block.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "base/des.h"
#include "support/run_binary.h"

namespace {

using Block = std::array<UBYTE, 8>;

// Takes two digits per byte, so hex must hold at least 16 digits; a shorter string would be read
// past its end.
Block fromHex(const char *hex) {
    Block block = {};
    for (size_t i = 0; i < 8; ++i) {
        unsigned value = 0;
        std::sscanf(hex + 2 * i, "%2x", &value);
        block[i] = static_cast<UBYTE>(value);
    }
    return block;
}

// Upper case, to match the spelling of the expected strings, which are compared as text.
std::string toHex(const Block &block) {
    std::string text;
    char digits[3];
    for (UBYTE byte : block) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

// A key written the standard way (bit 1 = the most significant bit of byte 0)
// in the order desSetKey reads it (each byte least significant bit first).
Block keyInOurBitOrder(const char *standardHex) {
    Block key = fromHex(standardHex);
    for (UBYTE &byte : key) {
        UBYTE reversed = 0;
        // Bit 0 moves to bit 7, bit 1 to bit 6 and so on: 0x13 (00010011) becomes 0xC8 (11001000).
        for (int bit = 0; bit < 8; ++bit) reversed = static_cast<UBYTE>(reversed | (((byte >> bit) & 1) << (7 - bit)));
        byte = reversed;
    }
    return key;
}

// One block under a freshly set key. The direction goes into the key set-up, so desEncryptBlock
// also deciphers when kDesDecrypt was given.
Block run(const Block &key, int direction, const Block &input) {
    Block output = {};
    desSetKey(key.data(), direction);
    desEncryptBlock(input.data(), output.data());
    return output;
}

struct KnownAnswer {
    const char *key;
    const char *plain;
    const char *cipher;
};

// Published answers for standard DES (FIPS 46 worked example, FIPS 81 and the
// NBS validation set).
constexpr KnownAnswer kKnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
};

TEST(Des, KnownAnswersBothWays) {
    for (const KnownAnswer &answer : kKnownAnswers) {
        SCOPED_TRACE(answer.key);
        const Block key = keyInOurBitOrder(answer.key);
        EXPECT_EQ(toHex(run(key, kDesEncrypt, fromHex(answer.plain))), answer.cipher);
        EXPECT_EQ(toHex(run(key, kDesDecrypt, fromHex(answer.cipher))), answer.plain);
    }
}

// Input and output are the same block here, so the routine must not write output before it has
// finished reading its input.
TEST(Des, EncryptsInPlace) {
    const Block key = keyInOurBitOrder("133457799BBCDFF1");
    Block block = fromHex("0123456789ABCDEF");
    desSetKey(key.data(), kDesEncrypt);
    desEncryptBlock(block.data(), block.data());
    EXPECT_EQ(toHex(block), "85E813540F0AB405");
}

TEST(Des, DecryptUndoesEncryptForAnyKey) {
    // These keys are used as they stand, without reordering: a round trip holds under either bit
    // order, as long as both directions read the key alike.
    const Block keys[] = {fromHex("0000000000000000"), fromHex("FFFFFFFFFFFFFFFF"), fromHex("70617373776F7264"),
                          fromHex("A5C3960F1E2D3C4B")};
    const Block plain = fromHex("00FF10EF20DF30CF");
    for (const Block &key : keys) {
        const Block cipher = run(key, kDesEncrypt, plain);
        // A routine that merely copied its input would pass the round trip below; this catches it.
        EXPECT_NE(cipher, plain);
        EXPECT_EQ(run(key, kDesDecrypt, cipher), plain);
    }
}

// The VNC password file of TigerVNC is the password enciphered, VNC style,
// under this fixed key; vncpasswd -f prints it.
constexpr Block kVncFileKey = {23, 82, 107, 6, 35, 78, 88, 7};

// Only the first 8 bytes count and shorter passwords are filled with zeros: "abc" gives 61 62 63
// 00 00 00 00 00.
Block vncBlock(const std::string &password) {
    Block block = {};
    for (size_t i = 0; i < password.size() && i < 8; ++i) block[i] = static_cast<UBYTE>(password[i]);
    return block;
}

TEST(Des, MatchesVncAuthenticationKeyOrder) {
    // The key goes in without keyInOurBitOrder, since desSetKey already reads bytes in the order
    // VNC expects.
    EXPECT_EQ(toHex(run(kVncFileKey, kDesEncrypt, vncBlock("password"))), "DBE0526B10D2E8FC");
}

TEST(Des, AgreesWithVncpasswd) {
    if (runBinary("/bin/sh", {"-c", "command -v vncpasswd"}).exitStatus != 0) GTEST_SKIP() << "vncpasswd not installed";
    for (const char *password : {"abc", "12345678", "s3cr\xe9t!", "x"}) {
        SCOPED_TRACE(password);
        // The password travels as $1 (the "sh" before it is $0), so the shell does not interpret
        // its characters. od and tr turn the binary output into one run of hex digits.
        const ProgramRun peer = runBinary(
            "/bin/sh", {"-c", "printf '%s\\n' \"$1\" | vncpasswd -f | od -An -tx1 | tr -d ' \\n'", "sh", password});
        ASSERT_EQ(peer.exitStatus, 0) << peer.err;
        std::string expected;
        // od prints lower-case digits, toHex upper-case ones.
        for (char c : peer.out) expected += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(toHex(run(kVncFileKey, kDesEncrypt, vncBlock(password))), expected);
    }
}

}  // namespace
