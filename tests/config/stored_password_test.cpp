#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "config/stored_password.h"
#include "option_set.h"

namespace {

std::string encoded(const char *plain) {
    char stored[kStoredPasswordCapacity];
    std::memset(stored, 'Z', sizeof stored);
    encodePassword(plain, stored);
    return std::string(stored, strnlen(stored, sizeof stored));
}

std::string decoded(const std::string &stored) {
    char password[kPasswordCapacity];
    std::memset(password, 'Z', sizeof password);
    decodePassword(stored.c_str(), password);
    EXPECT_EQ(password[8], '\0');
    return std::string(password, strnlen(password, sizeof password));
}

bool isStoredForm(const std::string &text) {
    if (text.size() != 16) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

TEST(StoredPassword, RoundTripsEveryLength) {
    PrivateSettings settings;
    for (const char *plain : {"", "a", "ab", "abc", "abcd", "abcde", "abcdef", "abcdefg", "abcdefgh", "\x7f\xff !~"}) {
        SCOPED_TRACE(plain);
        const std::string stored = encoded(plain);
        EXPECT_TRUE(isStoredForm(stored)) << stored;
        EXPECT_EQ(decoded(stored), plain);
    }
}

TEST(StoredPassword, OnlyTheFirstEightCharactersCount) {
    PrivateSettings settings;
    EXPECT_EQ(encoded("abcdefghi"), encoded("abcdefgh"));
    EXPECT_EQ(encoded("abcdefgh-and-much-more"), encoded("abcdefgh"));
    EXPECT_EQ(decoded(encoded("abcdefghi")), "abcdefgh");
    EXPECT_NE(encoded("a"), encoded("b"));
}

TEST(StoredPassword, UpperCaseDigitsAreNoDigits) {
    PrivateSettings settings;
    std::string stored = encoded("secret");
    std::string upper;
    for (char c : stored) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, stored);
    EXPECT_NE(decoded(upper), "secret");
}

TEST(StoredPassword, ShortOrForeignTextStillDecodes) {
    PrivateSettings settings;
    EXPECT_NE(decoded(encoded("secret").substr(0, 10)), "secret");
    decoded("");
    decoded("zzzz!!!!.,.,////");
}

TEST(StoredPassword, FarsightKeyChangesTheFormAndStillRoundTrips) {
    PrivateSettings settings;
    const std::string builtIn = encoded("secret");
    setenv("FarsightKey", "0123456789ABCDEF", 1);
    const std::string keyed = encoded("secret");
    EXPECT_TRUE(isStoredForm(keyed));
    EXPECT_NE(keyed, builtIn);
    EXPECT_EQ(decoded(keyed), "secret");
    setenv("FarsightKey", "0123456789abcdef", 1);  // the same key in lower case
    EXPECT_EQ(encoded("secret"), keyed);
    unsetenv("FarsightKey");
    EXPECT_NE(decoded(keyed), "secret");
}

TEST(StoredPassword, KeyCanBeASavedVariable) {
    PrivateSettings settings;
    const std::string builtIn = encoded("secret");
    ASSERT_TRUE(SetVar("FarsightKey", "00112233deadbeef", -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    unsetenv("FarsightKey");  // only the saved file has it now
    const std::string keyed = encoded("secret");
    EXPECT_NE(keyed, builtIn);
    EXPECT_EQ(decoded(keyed), "secret");
}

TEST(StoredPassword, BadFarsightKeyWarnsAndUsesTheBuiltInKey) {
    PrivateSettings settings;
    const std::string builtIn = encoded("secret");
    for (const char *bad : {"0123456789abcde", "0123456789abcdef0", "0123456789abcdeg", "", "my secret key!!!"}) {
        SCOPED_TRACE(bad);
        setenv("FarsightKey", bad, 1);
        testing::internal::CaptureStderr();
        const std::string stored = encoded("secret");
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_EQ(stored, builtIn);
        EXPECT_NE(warning.find("FarsightKey"), std::string::npos);
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
        if (bad[0] != '\0') {
            EXPECT_EQ(warning.find(bad), std::string::npos) << "the key must not be printed";
        }
    }
}

}  // namespace
