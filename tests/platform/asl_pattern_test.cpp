// The file requester's patterns and what it lists of a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/asl_private.h"
#include "platform/dos.h"
#include "support/test_directory.h"

namespace {

TEST(AslPattern, MatchesTheWayTheFileRequesterFilters) {
    struct Case {
        const char *pattern, *name;
        bool matches;
    };
    const Case cases[] = {
        {"#?.info", "Office.info", true},
        {"#?.info", "office.INFO", true},  // either case
        {"#?.info", ".info", true},
        {"#?.info", "Office.info.bak", false},
        {"#?.info", "Officeinfo", false},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"a?c", "abc", true},
        {"#a", "", true},
        {"#a", "aaa", true},
        {"#a", "aab", false},
        {"#ab", "aaab", true},
        {"(foo|bar).txt", "bar.txt", true},
        {"(foo|bar).txt", "baz.txt", false},
        {"#(ab|c)", "abcab", true},
        {"#(ab|c)", "abca", false},
        {"x(|y)z", "xz", true},  // an empty alternative
        {"x(y|%)z", "xz", true},
        {"'#?", "#x", true},  // quoted: a plain '#'
        {"'#?", "ax", false},
        {"(a|b", "a", true},  // an unclosed group ends with the pattern
        {"#", "#", true},
        {"?.info", "\xC3\xA9.info", true},  // one character of two bytes
        {"\xC3\xA9", "\xC3\x89", false},    // only ASCII letters fold: the bytes stay themselves
        {"", "anything", true},             // no pattern lets everything through
        {"#?#?#?#?#?#?#?#?#?#?b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", false},
        {"#(#a|#%)x", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaay", false},  // no endless repeat of nothing
    };
    for (const Case &c : cases) {
        EXPECT_EQ(patternMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

class AslDrawer : public ::testing::Test {
protected:
    void SetUp() override {
        folder = makeTestDirectory("asl-drawer");
        for (const char *name : {"Zeta.info", "alpha.info", "Zeta", "notes.txt", ".hidden.info"}) {
            std::ofstream(folder + "/" + name) << "x";
        }
        std::filesystem::create_directory(folder + "/Configs");
        std::filesystem::create_directory(folder + "/backup");
        std::filesystem::create_directory_symlink(folder + "/Configs", folder + "/link");
    }
    void TearDown() override { removeTestDirectory(folder); }

    std::string folder;
};

TEST_F(AslDrawer, ListsDrawersFirstThenTheFilesThePatternLetsThrough) {
    std::vector<DrawerEntry> entries;
    ASSERT_TRUE(readDrawer(folder, "#?.info", &entries));
    std::vector<std::string> names;
    for (const DrawerEntry &entry : entries) names.push_back(entry.name + (entry.drawer ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"backup/", "Configs/", "link/", "alpha.info", "Zeta.info"}));
    EXPECT_EQ(IoErr(), 0);

    ASSERT_TRUE(readDrawer(folder, nullptr, &entries));
    EXPECT_EQ(entries.size(), 7u);  // every file but the hidden one

    EXPECT_FALSE(readDrawer(folder + "/missing", "#?", &entries));
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    EXPECT_TRUE(entries.empty());
}

TEST_F(AslDrawer, ParentOfADrawer) {
    EXPECT_EQ(parentDrawer(folder + "/Configs"), folder);
    EXPECT_EQ(parentDrawer(folder + "/Configs/"), folder);
    EXPECT_EQ(parentDrawer("/tmp"), "/");
    EXPECT_EQ(parentDrawer("/"), "/");
    EXPECT_EQ(parentDrawer(""), std::filesystem::current_path().parent_path().string());
}

}  // namespace
