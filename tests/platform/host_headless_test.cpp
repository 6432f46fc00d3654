#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <string>

#include "intuition_fixture.h"
#include "platform/cybergraphics.h"
#include "platform/host/headless_private.h"
#include "support/test_directory.h"

namespace {

TEST(HeadlessSnapshotName, EveryCharacterButLettersAndDigitsBecomesAnUnderscore) {
    struct Case {
        unsigned number;
        const char *title;
        const char *name;
    };
    const Case cases[] = {
        {1, "Farsight [host:5900]", "0001-Farsight__host_5900_.ppm"},
        {42, "", "0042-.ppm"},
        {7, "Caf\xC3\xA9 - 1", "0007-Caf____1.ppm"},  // one '_' for the two bytes of é
        {12345, "a/b\\c", "2345-a_b_c.ppm"},
        {3, nullptr, "0003-.ppm"},
    };
    for (const Case &c : cases) {
        char name[128];
        snapshotFileName(c.number, c.title, name, sizeof name);
        EXPECT_STREQ(name, c.name) << (c.title != nullptr ? c.title : "(none)");
    }
}

class HeadlessSnapshots : public HeadlessIntuition {
protected:
    void SetUp() override {
        folder = makeTestDirectory("farsight-snapshots");
        setenv("FARSIGHT_SNAPSHOT", folder.c_str(), 1);
        HeadlessIntuition::SetUp();
    }
    void TearDown() override {
        HeadlessIntuition::TearDown();
        unsetenv("FARSIGHT_SNAPSHOT");
        removeTestDirectory(folder);
    }
    std::set<std::string> files() const {
        std::set<std::string> names;
        DIR *directory = opendir(folder.c_str());
        if (directory == nullptr) return names;
        while (dirent *entry = readdir(directory)) {
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        }
        closedir(directory);
        return names;
    }
    // The picture of a P6 file: width, height and the RGB bytes.
    struct Picture {
        int width = 0, height = 0;
        std::string rgb;
        unsigned pixel(int x, int y) const {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            return (static_cast<unsigned char>(rgb[at]) << 16) | (static_cast<unsigned char>(rgb[at + 1]) << 8) |
                   static_cast<unsigned char>(rgb[at + 2]);
        }
    };
    Picture read(const std::string &file) const {
        std::ifstream in(folder + "/" + file, std::ios::binary);
        std::string magic;
        int maximum = 0;
        Picture picture;
        in >> magic >> picture.width >> picture.height >> maximum;
        in.get();
        picture.rgb.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(magic, "P6");
        EXPECT_EQ(maximum, 255);
        EXPECT_EQ(picture.rgb.size(), static_cast<size_t>(picture.width) * picture.height * 3);
        return picture;
    }
    std::string folder;
};

TEST_F(HeadlessSnapshots, ClosingAWindowWritesWhatItShowed) {
    Window *window = open("Farsight [x:1]", 0, 0, 40, 30, WFLG_BORDERLESS);
    ASSERT_NE(window, nullptr);
    const ULONG red[1] = {0x00FF0000};
    const int top = window->BorderTop;  // a title keeps its bar even without borders
    WritePixelArray(red, 0, 0, 4, window->RPort, 3, static_cast<UWORD>(top + 4), 1, 1, RECTFMT_ARGB);
    close(window);  // drawn, not yet pumped: closing still shows it
    const auto names = files();
    ASSERT_EQ(names.size(), 1u);
    const std::string name = *names.begin();
    EXPECT_EQ(name.substr(4), "-Farsight__x_1_.ppm");
    const Picture picture = read(name);
    EXPECT_EQ(picture.width, 40);
    EXPECT_EQ(picture.height, 30 + top);
    EXPECT_EQ(picture.pixel(3, top + 4), 0xFF0000u);
    EXPECT_EQ(picture.pixel(4, top + 4), 0xAAAAAAu);
}

TEST_F(HeadlessSnapshots, SignalWritesEveryOpenWindowAtTheNextPump) {
    Window *first = open("One", 0, 0, 20, 10, WFLG_BORDERLESS);
    Window *second = open("Two", 50, 0, 30, 10, WFLG_BORDERLESS);
    ASSERT_TRUE(first && second);
    const size_t before = files().size();
    ASSERT_EQ(raise(SIGUSR1), 0);
    EXPECT_EQ(files().size(), before);  // nothing is written in the handler
    host().pumpEvents();
    std::set<std::string> suffixes;
    for (const std::string &name : files()) suffixes.insert(name.substr(4));
    EXPECT_EQ(suffixes, (std::set<std::string>{"-One.ppm", "-Two.ppm"}));
    // Running numbers never repeat, so a second request adds files.
    ASSERT_EQ(raise(SIGUSR1), 0);
    host().pumpEvents();
    EXPECT_EQ(files().size(), 4u);
}

// Injected events wake a wait on the host's descriptor.
TEST_F(HeadlessSnapshots, QueuedEventsMakeTheDescriptorReadable) {
    Window *window = open("Wake", 0, 0, 20, 10, WFLG_BORDERLESS);
    ASSERT_NE(window, nullptr);
    host().pumpEvents();
    const int descriptor = host().eventDescriptor();
    ASSERT_GE(descriptor, 0);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(descriptor, &readable);
    timeval none{0, 0};
    EXPECT_EQ(select(descriptor + 1, &readable, nullptr, nullptr, &none), 0);
    headlessKey(hostOf(window), 0x10, true, 0);
    FD_ZERO(&readable);
    FD_SET(descriptor, &readable);
    EXPECT_EQ(select(descriptor + 1, &readable, nullptr, nullptr, &none), 1);
    host().pumpEvents();
}

// A test driving the viewer from another thread: the injected key ends the
// program's WaitPort on its window port.
TEST_F(HeadlessSnapshots, InputFromAnotherThreadEndsAWaitPort) {
    Window *window = open("Waiting", 0, 0, 20, 10, WFLG_BORDERLESS);
    ASSERT_NE(window, nullptr);
    drain();
    HostWindow *target = hostOf(window);
    std::thread user([target] { headlessKey(target, 0x45, true, 0); });
    auto *message = reinterpret_cast<IntuiMessage *>(WaitPort(port));
    user.join();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Class, IDCMP_RAWKEY);
    EXPECT_EQ(message->Code, 0x45);
}

}  // namespace
