// The host history's text format, its insertion rule, and the reading of a
// host field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "gui/host_history.h"
#include "platform/dos.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

std::string inserted(std::string text, const std::string &entry, ULONG size = kHistoryCapacity) {
    text.resize(size, '\0');
    const ULONG length = insertHistoryEntry(&text[0], size, entry.c_str());
    EXPECT_EQ(length, std::strlen(text.c_str()));
    return std::string(text.c_str());
}

std::string entry(const char *text, LONG index, ULONG room = 64) {
    char buffer[64];
    ULONG length = room;
    if (!historyEntry(text, index, buffer, &length)) return "<none>";
    EXPECT_EQ(length, std::strlen(buffer));
    return buffer;
}

// n entries "hNN..." of exactly width characters each.
std::string entries(int count, int width) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string one = "h" + std::to_string(i);
        one.resize(static_cast<size_t>(width), 'x');
        text += (i ? "\n" : "") + one;
    }
    return text;
}

TEST(HostHistory, CountsAndFindsEntries) {
    EXPECT_EQ(countEntries(""), 0);
    EXPECT_EQ(countEntries("a"), 1);
    EXPECT_EQ(countEntries("a\nbb\nc"), 3);
    EXPECT_EQ(entry("a\nbb\nc", 0), "a");
    EXPECT_EQ(entry("a\nbb\nc", 1), "bb");
    EXPECT_EQ(entry("a\nbb\nc", 2), "c");
    EXPECT_EQ(entry("a\nbb\nc", 3), "<none>");
    EXPECT_EQ(entry("", 0), "<none>");
    EXPECT_EQ(entry("a\nbbbbbb", 1, 4), "bbb");  // cut to the room given
}

TEST(HostHistory, ConnectingToABAKeepsEachHostOnceMostRecentFirst) {
    std::string text;
    for (const char *host : {"A", "B", "A"}) text = inserted(text, host);
    EXPECT_EQ(text, "A\nB");
    // The same rule in the middle and at the end of a longer history.
    EXPECT_EQ(inserted("a\nb:5901\nc", "b:5901"), "b:5901\na\nc");
    EXPECT_EQ(inserted("a\nb\nc", "c"), "c\na\nb");
    // Only whole entries are the same host.
    EXPECT_EQ(inserted("ab\nb", "a"), "a\nab\nb");
    EXPECT_EQ(inserted("a\nb", ""), "a\nb");
}

TEST(HostHistory, AFullHistoryDropsItsOldestWholeEntries) {
    // 399 characters: 40 entries of 9 characters and their 39 newlines.
    const std::string full = entries(40, 9);
    ASSERT_EQ(full.size(), 399u);
    const std::string fifty(50, 'n');
    const std::string text = inserted(full, fifty);
    EXPECT_LE(text.size(), 399u);
    ASSERT_EQ(text.substr(0, 51), fifty + "\n");
    // What is kept is the start of the old history, cut at an entry's end.
    const std::string kept = text.substr(51);
    EXPECT_EQ(full.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(full[kept.size()], '\n');
    EXPECT_GT(kept.size() + 51 + 10, 399u);  // no more dropped than needed
    // An entry as long as the whole history leaves nothing else.
    EXPECT_EQ(inserted(full, std::string(399, 'z')), std::string(399, 'z'));
    EXPECT_EQ(inserted(full, std::string(500, 'z')), std::string(399, 'z'));
}

struct FieldCase {
    const char *field;
    bool taken;
    const char *host;
    ULONG port;  // from a previous port of 5900
};

TEST(HostHistory, AHostFieldGivesANameAndMaybeAPort) {
    const FieldCase cases[] = {
        {"host:5901", true, "host", 5901},   {"host:", true, "host", 5900},    {"host", true, "host", 5900},
        {":5902", true, "", 5902},           {"", true, "", 5900},             {"host:1", true, "host", 1},
        {"host:65535", true, "host", 65535}, {"[::1]", true, "::1", 5900},     {"[::1]:5903", true, "::1", 5903},
        {"::1", true, "::1", 5900},          {"fe80::1%lo", true, "fe80::1%lo", 5900},
        {"/tmp/x:5901", true, "/tmp/x:5901", 5900},  // a socket's path is taken whole
        // A port that is none is refused, never read as some other port.
        {"host:59x01", false, "", 5900},     {"host:abc", false, "", 5900},    {"h:1:2", false, "", 5900},
        {"host:99999", false, "", 5900},     {"host:65536", false, "", 5900},  {"host:0", false, "", 5900},
        {"host:-1", false, "", 5900},        {"host:6O10", false, "", 5900},   {"[::1]5901", false, "", 5900},
    };
    for (const FieldCase &c : cases) {
        char host[kHostTextCapacity] = "";
        char problem[200] = "";
        ULONG port = 5900;
        EXPECT_EQ(parseHostField(c.field, host, sizeof host, &port, problem, sizeof problem), c.taken) << c.field;
        EXPECT_STREQ(host, c.host) << c.field;
        EXPECT_EQ(port, c.port) << c.field;
        if (!c.taken) {
            // The message names what was typed after the colon.
            const std::string field = c.field;
            const std::string typed = field.substr(field[0] == '[' ? field.find(']') + 1 : field.find(':') + 1);
            EXPECT_NE(std::string(problem).find("\"" + typed + "\""), std::string::npos) << c.field << ": " << problem;
            EXPECT_NE(std::string(problem).find("1 to 65535"), std::string::npos) << problem;
        }
    }
    // The name is cut to the room given.
    char small[4];
    ULONG port = 1;
    ASSERT_TRUE(parseHostField("abcdef:7", small, sizeof small, &port, nullptr, 0));
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(port, 7u);
}

// The variables come from a private configuration folder and the environment.
class HostVariables : public testing::Test {
protected:
    void SetUp() override {
        folder = makeTestDirectory("farsight-hosts");
        if (const char *old = std::getenv("XDG_CONFIG_HOME")) oldConfig = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        unsetenv(kHostsVariable);
        unsetenv(kHideCharVariable);
    }
    void TearDown() override {
        unsetenv(kHostsVariable);
        unsetenv(kHideCharVariable);
        if (!oldConfig.empty())
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(folder);
    }
    std::string folder, oldConfig;
};

TEST_F(HostVariables, HistoryIsReadCutAndSavedForTheNextRun) {
    HostHistory history{};
    readHostHistory(&history);
    EXPECT_STREQ(history.text, "");
    EXPECT_EQ(history.count, 0);

    // Longer than the history holds: the first 399 characters, the last entry cut.
    const std::string stored = entries(40, 9) + "\nlast-entry";
    setenv(kHostsVariable, stored.c_str(), 1);
    readHostHistory(&history);
    EXPECT_EQ(std::string(history.text), stored.substr(0, 399));
    EXPECT_EQ(history.count, 40);
    unsetenv(kHostsVariable);

    std::strcpy(history.text, "new:5901\nold");
    writeHostHistory(&history);
    HostHistory again{};
    readHostHistory(&again);
    EXPECT_STREQ(again.text, "new:5901\nold");
    EXPECT_EQ(again.count, 2);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "farsight" / "env" / kHostsVariable));
}

TEST_F(HostVariables, MaskCharacterIsTheVariablesFirstOrAStar) {
    EXPECT_EQ(readHideChar(), '*');
    setenv(kHideCharVariable, "#!", 1);
    EXPECT_EQ(readHideChar(), '#');
    setenv(kHideCharVariable, "", 1);
    EXPECT_EQ(readHideChar(), '*');
}

}  // namespace
