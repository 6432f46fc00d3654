#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos.h"
#include "support/run_binary.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "FarsightTestVariable";
constexpr char kChildFlag[] = "FARSIGHT_TEST_EXPECT_VARIABLE";

// A private configuration folder and no trace of the test variable in the environment.
class DosVars : public testing::Test {
protected:
    void SetUp() override {
        folder = makeTestDirectory("farsight-env");
        const char *old = std::getenv("XDG_CONFIG_HOME");
        hadConfig = old != nullptr;
        if (hadConfig) oldConfig = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        unsetenv(kName);
    }
    void TearDown() override {
        unsetenv(kName);
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(folder);
    }
    fs::path savedFile(const char *name = kName) const { return folder / "farsight" / "env" / name; }
    std::string savedValue() const {
        std::ifstream in(savedFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string get(ULONG flags = GVF_GLOBAL_ONLY, LONG size = 256) {
        char buffer[256];
        const LONG length = GetVar(kName, buffer, size, flags);
        return length < 0 ? "<none>" : std::string(buffer, static_cast<size_t>(length));
    }

    fs::path folder;
    bool hadConfig = false;
    std::string oldConfig;
};

TEST_F(DosVars, SavedVariableReachesANewProcess) {
    ASSERT_TRUE(SetVar(kName, "host1\nhost2", -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    EXPECT_EQ(savedValue(), "host1\nhost2");
    EXPECT_EQ(fs::status(savedFile()).permissions() & fs::perms::others_read, fs::perms::none);
    EXPECT_EQ(get(GVF_GLOBAL_ONLY | GVF_BINARY_VAR), "host1\nhost2");

    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    // The child gets the folder but not the variable itself: it must read the file.
    const ProgramRun child =
        runBinary(self, {"--gtest_filter=DosVarsChild.ReadsTheSavedVariable"},
                  {std::string(kName) + "=", std::string(kChildFlag) + "=host1\nhost2",
                   "XDG_CONFIG_HOME=" + folder.string()});
    EXPECT_EQ(child.exitStatus, 0) << child.out << child.err;
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
}

// Run only as the child of the test above.
TEST(DosVarsChild, ReadsTheSavedVariable) {
    const char *expected = std::getenv(kChildFlag);
    if (expected == nullptr) GTEST_SKIP() << "runs as a child process only";
    ASSERT_EQ(std::getenv(kName), nullptr);
    char buffer[256];
    const LONG length = GetVar(kName, buffer, sizeof buffer, GVF_GLOBAL_ONLY | GVF_BINARY_VAR);
    ASSERT_GE(length, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), expected);
}

TEST_F(DosVars, AConfigurationFolderOthersMayWriteInIsNeitherWrittenNorRead) {
    // Another user got there first: the folder open to all, links planted
    // under the name and under a scratch name a save could be expected to use.
    const fs::path env = folder / "farsight" / "env";
    fs::create_directories(env);
    const fs::path victim = folder / "victim";
    std::ofstream(victim) << "the victim's own";
    chmod(victim.c_str(), 0644);
    fs::create_symlink(victim, savedFile());
    fs::create_symlink(victim, env / (std::string(kName) + ".new-" + std::to_string(getpid())));
    chmod(env.c_str(), 0777);

    testing::internal::CaptureStderr();
    SetIoErr(0);
    EXPECT_FALSE(SetVar(kName, "attacker's value?", -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(IoErr(), ERROR_FOLDER_NOT_PRIVATE);
    char text[80];
    Fault(IoErr(), nullptr, text, sizeof text);
    EXPECT_STREQ(text, "folder belongs to another user or others may write in it");
    // The requester names the variable, the reason and the folder.
    EXPECT_NE(said.find(std::string(kName) + " was not saved: other users may write in the folder"), std::string::npos)
        << said;
    EXPECT_NE(said.find(env.string()), std::string::npos) << said;
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the victim's own");
    struct stat status {};
    ASSERT_EQ(stat(victim.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_TRUE(fs::is_symlink(savedFile()));

    // Nor is what lies there taken for a saved value, nor deleted.
    std::ofstream(env / "FarsightPlanted") << "planted";
    char buffer[32];
    EXPECT_EQ(GetVar("FarsightPlanted", buffer, sizeof buffer, GVF_GLOBAL_ONLY), -1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SetVar("FarsightPlanted", nullptr, 0, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(env / "FarsightPlanted"));
    chmod(env.c_str(), 0700);
}

TEST_F(DosVars, ASavedValueIsReadFromARegularFileOnly) {
    const fs::path env = folder / "farsight" / "env";
    fs::create_directories(env);
    chmod(env.c_str(), 0700);
    ASSERT_EQ(mkfifo(savedFile().c_str(), 0600), 0);
    EXPECT_EQ(get(), "<none>");
    fs::remove(savedFile());
    const fs::path elsewhere = folder / "elsewhere";
    std::ofstream(elsewhere) << "through a link";
    fs::create_symlink(elsewhere, savedFile());
    EXPECT_EQ(get(), "<none>");
}

TEST_F(DosVars, WithoutSaveOnlyTheProcessHasIt) {
    ASSERT_TRUE(SetVar(kName, "value", -1, GVF_GLOBAL_ONLY));
    EXPECT_FALSE(fs::exists(savedFile()));
    EXPECT_STREQ(std::getenv(kName), "value");
    EXPECT_EQ(get(), "value");
}

TEST_F(DosVars, ProcessEnvironmentOverridesTheSavedFile) {
    ASSERT_TRUE(SetVar(kName, "saved", -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    setenv(kName, "from environment", 1);
    EXPECT_EQ(get(), "from environment");
    unsetenv(kName);
    EXPECT_EQ(get(), "saved");
}

TEST_F(DosVars, SavedFolderDefaultsToTheHomeConfiguration) {
    const char *oldHome = std::getenv("HOME");
    const std::string home = oldHome != nullptr ? oldHome : "";
    setenv("HOME", folder.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(SetVar(kName, "x", -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    EXPECT_TRUE(fs::exists(folder / ".config" / "farsight" / "env" / kName));
    setenv("HOME", home.c_str(), 1);
}

TEST_F(DosVars, ValuesAreCutAndEndAtANewlineUnlessBinary) {
    ASSERT_TRUE(SetVar(kName, "first\nsecond", -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    unsetenv(kName);
    EXPECT_EQ(get(), "first");
    EXPECT_EQ(get(GVF_GLOBAL_ONLY | GVF_BINARY_VAR, 4), "fir");
    EXPECT_EQ(IoErr(), 12);  // the whole length
    EXPECT_EQ(get(GVF_GLOBAL_ONLY | GVF_BINARY_VAR | GVF_DONT_NULL_TERM, 1), "f");
    ASSERT_TRUE(SetVar(kName, "abcdef", 3, GVF_GLOBAL_ONLY));
    EXPECT_EQ(get(), "abc");
}

TEST_F(DosVars, MissingAndDeletedVariablesAreNotFound) {
    EXPECT_EQ(get(), "<none>");
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    ASSERT_TRUE(SetVar(kName, "x", -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    ASSERT_TRUE(SetVar(kName, nullptr, 0, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    EXPECT_FALSE(fs::exists(savedFile()));
    EXPECT_EQ(get(), "<none>");
    EXPECT_EQ(get(GVF_LOCAL_ONLY), "<none>");
}

TEST_F(DosVars, NamesThatWouldLeaveTheFolderAreRefused) {
    for (const char *name : {"../escape", "a/b", ".", "..", "", "A=B"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SetVar(name, "x", -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
        char buffer[8];
        EXPECT_EQ(GetVar(name, buffer, sizeof buffer, GVF_GLOBAL_ONLY), -1);
    }
    EXPECT_FALSE(fs::exists(folder / "farsight" / "escape"));
    EXPECT_FALSE(fs::exists(folder / "farsight" / "env" / "a"));
}

}  // namespace
