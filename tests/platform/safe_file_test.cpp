// Writing and reading files where another local user may have been first:
// planted links, folders others may change, FIFOs under a file's name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/safe_file.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

// Serves as both user and group when a folder is given away, and stands for an owner other than
// the user running the tests.
constexpr uid_t kNobody = 65534;

// Opening follows links, and a file that can't be opened reads as an empty string, so a missing
// file looks the same here as an empty one.
std::string contentsOf(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is flushed and closed at the end of its statement. The chmod that follows
// sets the exact mode, whatever the umask left at creation.
void putFile(const fs::path &path, const std::string &text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// lstat reports a link as a link instead of what it points at. A missing name gives 0, which is no
// file type, so S_ISREG fails on it.
mode_t modeOf(const fs::path &path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// Directory order is unspecified, so the names are sorted to compare with a fixed list.
std::vector<std::string> namesIn(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of the test's own, and beside it a victim's file that a planted
// link points at.
class SafeFile : public testing::Test {
protected:
    void SetUp() override {
        root = makeTestDirectory("farsight-safe");
        folder = root / "config";
        fs::create_directory(folder);
        // The mode of a new folder depends on the umask: 002 would leave it group-writable, a kind
        // of folder that writeWholeFile refuses.
        chmod(folder.c_str(), 0700);
        victim = root / "victim";
        putFile(victim, "the victim's own", 0644);
    }
    void TearDown() override { fs::remove_all(root); }

    // The mode is compared as well as the text, because a chmod through a planted link would
    // change the victim without touching its contents.
    void expectVictimUntouched() {
        EXPECT_EQ(contentsOf(victim), "the victim's own");
        EXPECT_EQ(modeOf(victim) & 07777, 0644u);
    }

    fs::path root, folder, victim;
};

TEST_F(SafeFile, TheWrittenFileReplacesWhateverHeldTheName) {
    struct Case {
        const char *what;
        void (*prepare)(const fs::path &target, const fs::path &victim);
    };
    const Case cases[] = {
        {"nothing", [](const fs::path &, const fs::path &) {}},
        {"an older file", [](const fs::path &target, const fs::path &) { putFile(target, "old and longer", 0644); }},
        {"a link to another's file", [](const fs::path &target, const fs::path &victim) { fs::create_symlink(victim, target); }},
        {"a dangling link", [](const fs::path &target, const fs::path &victim) {
             // Creating a file through this link would make the missing one beside the victim,
             // which the test looks for after the write.
             fs::create_symlink(victim.string() + "-not-there", target);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder / "Saved";
        // This removes a link itself, not its target, and a missing name is no error, so the first
        // round passes too.
        fs::remove(target);
        c.prepare(target, victim);
        // With this umask a plain create would turn 0640 into 0600. The mask belongs to the whole
        // process, so it is put back right after the write.
        const mode_t oldMask = umask(077);
        const FileWrite written = writeWholeFile(target.c_str(), "new", 3, 0640);
        umask(oldMask);
        EXPECT_TRUE(written.ok()) << written.error;
        EXPECT_TRUE(S_ISREG(modeOf(target)));
        // The mode asked for, not what the umask would have made of it.
        EXPECT_EQ(modeOf(target) & 07777, 0640u);
        // The older file holds 14 bytes and the new text 3, so overwriting without truncating
        // would leave a tail that shows here.
        EXPECT_EQ(contentsOf(target), "new");
        expectVictimUntouched();
        EXPECT_FALSE(fs::exists(victim.string() + "-not-there"));
        // No scratch file stays behind.
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Saved"});
    }
}

TEST_F(SafeFile, AFolderOthersMayChangeIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char *what;
        mode_t mode;
        bool foreign;
        FolderTrust expected;
    };
    const Case cases[] = {
        {"writable by all", 0777, false, FolderTrust::kOpenToOthers},
        {"writable by the group", 0770, false, FolderTrust::kOpenToOthers},
        {"sticky and writable by all", 01777, false, FolderTrust::kOpenToOthers},
        {"another user's", 0755, true, FolderTrust::kForeignOwner},
        {"the user's own, readable by all", 0755, false, FolderTrust::kPrivate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shared = root / "shared";
        fs::remove_all(shared);
        fs::create_directory(shared);
        fs::create_symlink(victim, shared / "Saved");
        // The umask could have cut the new folder's mode, for example 0777 to 0755, which would
        // turn a refused case into an accepted one.
        chmod(shared.c_str(), c.mode);
        if (c.foreign && chown(shared.c_str(), kNobody, kNobody) != 0) {
            // Only a superuser can give a folder away; a root-owned one serves as well.
            if (geteuid() == 0) FAIL() << "chown failed";
            EXPECT_EQ(checkFolder("/"), FolderTrust::kForeignOwner);
            // The folder still belongs to the user here, so the write checks below would not be
            // testing a foreign owner.
            continue;
        }
        EXPECT_EQ(checkFolder(shared.c_str()), c.expected);
        const FileWrite written = writeWholeFile((shared / "Saved").c_str(), "planted?", 8, 0600);
        EXPECT_EQ(written.folder, c.expected);
        expectVictimUntouched();
        // The private folder also holds the planted link, yet the write succeeds and the victim
        // stays as it was. The checks after this branch are for refused folders only.
        if (c.expected == FolderTrust::kPrivate) {
            EXPECT_TRUE(written.ok());
            continue;
        }
        EXPECT_FALSE(written.ok());
        EXPECT_NE(written.error, 0);
        // The link is still in place and has no scratch file beside it, so the refusal left the
        // folder as it was.
        EXPECT_TRUE(fs::is_symlink(shared / "Saved"));
        EXPECT_EQ(namesIn(shared), std::vector<std::string>{"Saved"});
        EXPECT_NE(std::string(folderTrustText(c.expected)), "");
    }
    EXPECT_EQ(checkFolder((root / "missing").c_str()), FolderTrust::kMissing);
    EXPECT_EQ(checkFolder(victim.c_str()), FolderTrust::kNotAFolder);
    // A link to a private folder is as good as the folder.
    fs::create_directory_symlink(folder, root / "link-to-config");
    EXPECT_EQ(checkFolder((root / "link-to-config").c_str()), FolderTrust::kPrivate);
}

TEST_F(SafeFile, ReadsTakeRegularFilesOnlyAndNeverWait) {
    const fs::path fifo = folder / "X.info";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path regular = folder / "plain";
    putFile(regular, "12345", 0600);
    const fs::path link = folder / "link";
    fs::create_symlink(regular, link);
    struct Case {
        fs::path path;
        bool followLinks;
        int error;  // 0: opens
    };
    // The same link appears twice: followed, it opens; not followed, it gives ELOOP. A plain
    // read-only open would accept a folder or /dev/null, so their EINVAL depends on the kind of
    // file.
    const Case cases[] = {
        {fifo, true, EINVAL},  // with no writer, a blocking open would wait for ever
        {folder, true, EINVAL},
        {"/dev/null", true, EINVAL},
        {folder / "missing", true, ENOENT},
        {regular, false, 0},
        {link, true, 0},
        {link, false, ELOOP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.string() + (c.followLinks ? " following links" : ""));
        // Cleared so that an error left by the previous case can't pass for this one's.
        errno = 0;
        const int file = openRegularFile(c.path.c_str(), c.followLinks);
        if (c.error == 0) {
            EXPECT_GE(file, 0);
        } else {
            EXPECT_EQ(file, -1);
            EXPECT_EQ(errno, c.error);
        }
        // Outside the branches, so a file that opened where a refusal was expected is closed too.
        if (file >= 0) close(file);
    }

    std::vector<unsigned char> bytes;
    // The limit is inclusive: five bytes fit a limit of 5, while a limit of 4 fails with EFBIG
    // instead of returning a shortened text.
    ASSERT_TRUE(readWholeFile(regular.c_str(), 5, true, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
    EXPECT_FALSE(readWholeFile(regular.c_str(), 4, true, &bytes));
    EXPECT_EQ(errno, EFBIG);
    // The limit of 100 plays no part: the FIFO is refused for its kind, with the same EINVAL as
    // from openRegularFile.
    EXPECT_FALSE(readWholeFile(fifo.c_str(), 100, true, &bytes));
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
