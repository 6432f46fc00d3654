#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::canonical(makeTestDirectory("farsight-dos"));
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::string nameOf(BPTR lock) {
    char buffer[PATH_MAX];
    EXPECT_TRUE(NameFromLock(lock, buffer, sizeof buffer));
    return buffer;
}

std::string hostFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

TEST(AddPart, JoinsWithOneSlash) {
    struct Case {
        const char *dir, *file, *joined;
    };
    const Case cases[] = {
        {"/a/b", "c", "/a/b/c"}, {"/a/b/", "c", "/a/b/c"}, {"", "c", "c"},     {"/", "c", "/c"},
        {"/a", "/x/y", "/x/y"},  {"/a", "", "/a"},          {"a", "b/c", "a/b/c"},
    };
    for (const Case &c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.dir);
        EXPECT_TRUE(AddPart(buffer, c.file, sizeof buffer)) << c.dir << " + " << c.file;
        EXPECT_STREQ(buffer, c.joined);
    }
}

TEST(AddPart, RefusesWhatDoesNotFitAndKeepsTheFolder) {
    char buffer[8] = "/abc";
    SetIoErr(0);
    EXPECT_FALSE(AddPart(buffer, "def", sizeof buffer));  // "/abc/def" needs 9 bytes
    EXPECT_STREQ(buffer, "/abc");
    EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);
    EXPECT_TRUE(AddPart(buffer, "de", sizeof buffer));
    EXPECT_STREQ(buffer, "/abc/de");
}

TEST(FilePart, AndPathPartSplitAtTheLastSlash) {
    struct Case {
        const char *path, *file, *rest;  // rest: from where PathPart points
    };
    const Case cases[] = {
        {"/a/b/c.info", "c.info", "/c.info"}, {"c", "c", "c"}, {"/c", "c", "c"}, {"a/b/", "", "/"}, {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(FilePart(c.path), c.file) << c.path;
        EXPECT_STREQ(PathPart(c.path), c.rest) << c.path;
    }
}

TEST(Locks, NameTheAbsolutePathAndCurrentDirMovesTheProcess) {
    TempFolder folder;
    fs::create_directory(folder.path / "inner");
    const std::string before = hostFolder();

    BPTR lock = Lock(folder.path.c_str(), SHARED_LOCK);
    ASSERT_NE(lock, 0);
    EXPECT_EQ(nameOf(lock), folder.path.string());

    const BPTR old = CurrentDir(lock);
    EXPECT_EQ(hostFolder(), folder.path.string());
    BPTR inner = Lock("inner", SHARED_LOCK);  // relative to the new current folder
    ASSERT_NE(inner, 0);
    EXPECT_EQ(nameOf(inner), (folder.path / "inner").string());
    BPTR same = DupLock(inner);
    UnLock(inner);
    EXPECT_EQ(nameOf(same), (folder.path / "inner").string());
    UnLock(same);

    EXPECT_EQ(CurrentDir(old), lock);
    EXPECT_EQ(hostFolder(), before);
    UnLock(lock);
}

TEST(Locks, MissingObjectGivesNoLock) {
    TempFolder folder;
    SetIoErr(0);
    EXPECT_EQ(Lock((folder.path / "nothing").c_str(), SHARED_LOCK), 0);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    EXPECT_EQ(DupLock(0), 0);
    UnLock(0);
}

TEST(Locks, NameFromLockRefusesASmallBuffer) {
    BPTR lock = Lock("/tmp", SHARED_LOCK);
    ASSERT_NE(lock, 0);
    char buffer[3];
    EXPECT_FALSE(NameFromLock(lock, buffer, sizeof buffer));
    EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);
    UnLock(lock);
    char root[4];
    EXPECT_TRUE(NameFromLock(0, root, sizeof root));
    EXPECT_STREQ(root, "/");
}

TEST(StrToLong, ReadsBlanksSignAndDigits) {
    struct Case {
        const char *text;
        LONG used, value;
    };
    const Case cases[] = {
        {"5900", 4, 5900}, {"  -12x", 5, -12}, {"+7", 2, 7},  {"0x10", 1, 0}, {"\t3", 2, 3},
        {"$10", -1, 99},   {"", -1, 99},       {"-", -1, 99}, {" ", -1, 99},  {"4294967295", 10, -1},
    };
    for (const Case &c : cases) {
        LONG value = 99;
        EXPECT_EQ(StrToLong(c.text, &value), c.used) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
