#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/icon.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

struct IconFolder {
    fs::path path;
    IconFolder() {
        path = makeTestDirectory("farsight-icon");
    }
    ~IconFolder() { fs::remove_all(path); }
    std::string name(const char *base) const { return (path / base).string(); }
};

std::vector<UBYTE> fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UBYTE>(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const std::string &path, const std::vector<UBYTE> &bytes, size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(count));
}

// 17 pixels wide, so every row is padded to two words; two planes of three rows.
struct SmallImages {
    std::array<UWORD, 12> normalData = {0x8001, 0x8000, 0xFFFF, 0x0000, 0x1234, 0x8000,
                                        0x0001, 0x0000, 0xAAAA, 0x8000, 0x5555, 0x0000};
    std::array<UWORD, 12> selectedData = {0x7FFE, 0x0000, 0x0000, 0x8000, 0xEDCB, 0x0000,
                                          0xFFFE, 0x8000, 0x5555, 0x0000, 0xAAAA, 0x8000};
    Image normal = {2, 1, 17, 3, 2, normalData.data(), 3, 0, nullptr};
    Image selected = {2, 1, 17, 3, 2, selectedData.data(), 3, 0, nullptr};
};

char toolWindow[] = "CON:0/0/640/200/Farsight";
char defaultTool[] = "Work:Farsight/farsight";
char host[] = "HOST=127.0.0.1";
char port[] = "PORT=5901";
char window[] = "WINDOW";
char blank[] = "";
char latin1[] = "NAME=\xC4rger";
char *toolTypes[] = {host, port, window, blank, latin1, nullptr};

DiskObject projectIcon(SmallImages &images) {
    DiskObject object = {};
    object.do_Gadget.Width = 17;
    object.do_Gadget.Height = 4;
    object.do_Gadget.Flags = GFLG_GADGIMAGE | GFLG_GADGHIMAGE;
    object.do_Gadget.Activation = GACT_RELVERIFY | GACT_IMMEDIATE;
    object.do_Gadget.GadgetType = GTYP_BOOLGADGET;
    object.do_Gadget.GadgetRender = &images.normal;
    object.do_Gadget.SelectRender = &images.selected;
    object.do_Type = WBPROJECT;
    object.do_DefaultTool = defaultTool;
    object.do_ToolTypes = toolTypes;
    object.do_CurrentX = 12;
    object.do_CurrentY = -3;
    object.do_StackSize = 16384;
    object.do_ToolWindow = toolWindow;
    return object;
}

void expectSameImage(const Image *actual, const Image &expected) {
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(actual->LeftEdge, expected.LeftEdge);
    EXPECT_EQ(actual->TopEdge, expected.TopEdge);
    ASSERT_EQ(actual->Width, expected.Width);
    ASSERT_EQ(actual->Height, expected.Height);
    ASSERT_EQ(actual->Depth, expected.Depth);
    EXPECT_EQ(actual->PlanePick, expected.PlanePick);
    EXPECT_EQ(actual->PlaneOnOff, expected.PlaneOnOff);
    const size_t words = static_cast<size_t>((expected.Width + 15) / 16) * expected.Height * expected.Depth;
    for (size_t i = 0; i < words; ++i) EXPECT_EQ(actual->ImageData[i], expected.ImageData[i]) << "word " << i;
}

TEST(Icon, ProjectIconRoundTrips) {
    IconFolder folder;
    SmallImages images;
    const DiskObject written = projectIcon(images);
    ASSERT_TRUE(PutDiskObject(folder.name("first").c_str(), &written));

    DiskObject *read = GetDiskObject(folder.name("first").c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->do_Magic, WB_DISKMAGIC);
    EXPECT_EQ(read->do_Version, WB_DISKVERSION);
    EXPECT_EQ(read->do_Type, WBPROJECT);
    EXPECT_EQ(read->do_CurrentX, 12);
    EXPECT_EQ(read->do_CurrentY, -3);
    EXPECT_EQ(read->do_StackSize, 16384);
    EXPECT_EQ(read->do_Gadget.Width, 17);
    EXPECT_EQ(read->do_Gadget.Height, 4);
    EXPECT_EQ(read->do_Gadget.Flags, GFLG_GADGIMAGE | GFLG_GADGHIMAGE);
    EXPECT_EQ(read->do_Gadget.Activation, GACT_RELVERIFY | GACT_IMMEDIATE);
    EXPECT_EQ(read->do_DrawerData, nullptr);
    EXPECT_STREQ(read->do_DefaultTool, defaultTool);
    EXPECT_STREQ(read->do_ToolWindow, toolWindow);
    ASSERT_NE(read->do_ToolTypes, nullptr);
    for (int i = 0; toolTypes[i] != nullptr; ++i) EXPECT_STREQ(read->do_ToolTypes[i], toolTypes[i]);
    EXPECT_EQ(read->do_ToolTypes[5], nullptr);
    expectSameImage(static_cast<Image *>(read->do_Gadget.GadgetRender), images.normal);
    expectSameImage(static_cast<Image *>(read->do_Gadget.SelectRender), images.selected);

    // What was read writes back to the very same bytes.
    ASSERT_TRUE(PutDiskObject(folder.name("second").c_str(), read));
    EXPECT_EQ(fileBytes(folder.name("first.info")), fileBytes(folder.name("second.info")));
    FreeDiskObject(read);
}

TEST(Icon, FileIsTheBigEndianWorkbenchLayout) {
    IconFolder folder;
    SmallImages images;
    const DiskObject written = projectIcon(images);
    ASSERT_TRUE(PutDiskObject(folder.name("layout").c_str(), &written));
    const std::vector<UBYTE> bytes = fileBytes(folder.name("layout.info"));

    // 78-byte record, two 20-byte image records each followed by 24 bytes of planes.
    const size_t tool = 78 + 2 * (20 + 24);
    const size_t types = tool + 4 + sizeof defaultTool;
    struct Expected {
        size_t offset;
        std::vector<UBYTE> bytes;
    };
    const Expected expected[] = {
        {0, {0xE3, 0x10, 0x00, 0x01}},              // magic, version
        {12, {0x00, 0x11, 0x00, 0x04}},             // gadget width, height
        {48, {WBPROJECT}},                          // type
        {58, {0x00, 0x00, 0x00, 0x0C}},             // current x
        {62, {0xFF, 0xFF, 0xFF, 0xFD}},             // current y
        {66, {0x00, 0x00, 0x00, 0x00}},             // no drawer data
        {74, {0x00, 0x00, 0x40, 0x00}},             // stack size
        {78, {0x00, 0x02, 0x00, 0x01, 0x00, 0x11, 0x00, 0x03, 0x00, 0x02}},  // first image
        {98, {0x80, 0x01, 0x80, 0x00, 0xFF, 0xFF}},  // its first plane, big-endian words
        {tool, {0x00, 0x00, 0x00, sizeof defaultTool, 'W', 'o', 'r', 'k'}},
        {types, {0x00, 0x00, 0x00, 6 * 4, 0x00, 0x00, 0x00, sizeof host, 'H', 'O', 'S', 'T', '='}},
    };
    for (const Expected &field : expected) {
        ASSERT_LE(field.offset + field.bytes.size(), bytes.size());
        const std::vector<UBYTE> actual(bytes.begin() + static_cast<long>(field.offset),
                                        bytes.begin() + static_cast<long>(field.offset + field.bytes.size()));
        EXPECT_EQ(actual, field.bytes) << "at offset " << field.offset;
    }
    EXPECT_EQ(bytes.back(), 0);  // the tool window's NUL ends the file
}

TEST(Icon, DrawerIconKeepsItsWindow) {
    IconFolder folder;
    DiskObject *drawer = GetDefDiskObject(WBDRAWER);
    ASSERT_NE(drawer, nullptr);
    ASSERT_NE(drawer->do_DrawerData, nullptr);
    drawer->do_DrawerData->dd_NewWindow = {};
    drawer->do_DrawerData->dd_NewWindow.LeftEdge = 10;
    drawer->do_DrawerData->dd_NewWindow.TopEdge = 20;
    drawer->do_DrawerData->dd_NewWindow.Width = 300;
    drawer->do_DrawerData->dd_NewWindow.Height = 200;
    drawer->do_DrawerData->dd_NewWindow.Flags = 0x0001100F;
    drawer->do_DrawerData->dd_CurrentX = -5;
    drawer->do_DrawerData->dd_CurrentY = 40;
    drawer->do_DrawerData->dd_Flags = 2;
    drawer->do_DrawerData->dd_ViewModes = 3;
    ASSERT_TRUE(PutDiskObject(folder.name("Drawer").c_str(), drawer));

    DiskObject *read = GetDiskObject(folder.name("Drawer").c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->do_Type, WBDRAWER);
    ASSERT_NE(read->do_DrawerData, nullptr);
    const DrawerData &data = *read->do_DrawerData;
    EXPECT_EQ(data.dd_NewWindow.LeftEdge, 10);
    EXPECT_EQ(data.dd_NewWindow.TopEdge, 20);
    EXPECT_EQ(data.dd_NewWindow.Width, 300);
    EXPECT_EQ(data.dd_NewWindow.Height, 200);
    EXPECT_EQ(data.dd_NewWindow.Flags, 0x0001100Fu);
    EXPECT_EQ(data.dd_CurrentX, -5);
    EXPECT_EQ(data.dd_CurrentY, 40);
    EXPECT_EQ(data.dd_Flags, 2u);
    EXPECT_EQ(data.dd_ViewModes, 3);
    expectSameImage(static_cast<Image *>(read->do_Gadget.GadgetRender),
                    *static_cast<Image *>(drawer->do_Gadget.GadgetRender));
    FreeDiskObject(read);
    FreeDiskObject(drawer);
}

TEST(Icon, IconWithoutImageGetsTheDefaultPicture) {
    IconFolder folder;
    DiskObject bare = {};
    bare.do_Type = WBPROJECT;
    bare.do_ToolTypes = toolTypes;
    bare.do_CurrentX = NO_ICON_POSITION;
    bare.do_CurrentY = NO_ICON_POSITION;
    ASSERT_TRUE(PutDiskObject(folder.name("bare").c_str(), &bare));

    DiskObject *read = GetDiskObject(folder.name("bare").c_str());
    DiskObject *reference = GetDefDiskObject(WBPROJECT);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(read->do_CurrentX, NO_ICON_POSITION);
    EXPECT_EQ(reference->do_CurrentX, NO_ICON_POSITION);
    EXPECT_EQ(reference->do_Type, WBPROJECT);
    const auto *image = static_cast<const Image *>(read->do_Gadget.GadgetRender);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Depth, 2);
    EXPECT_EQ(read->do_Gadget.Width, image->Width);
    EXPECT_EQ(read->do_Gadget.Height, image->Height);
    EXPECT_GE(image->Width, 32);
    EXPECT_GE(image->Height, 20);
    expectSameImage(image, *static_cast<Image *>(reference->do_Gadget.GadgetRender));
    expectSameImage(static_cast<Image *>(read->do_Gadget.SelectRender),
                    *static_cast<Image *>(reference->do_Gadget.SelectRender));

    // A picture, not a blank: all four pens appear.
    const int wordsPerRow = (image->Width + 15) / 16;
    bool seen[4] = {};
    for (int y = 0; y < image->Height; ++y) {
        for (int x = 0; x < image->Width; ++x) {
            int pen = 0;
            for (int plane = 0; plane < 2; ++plane) {
                const UWORD word = image->ImageData[(plane * image->Height + y) * wordsPerRow + x / 16];
                if (word & (0x8000 >> (x % 16))) pen |= 1 << plane;
            }
            seen[pen] = true;
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    FreeDiskObject(read);
    FreeDiskObject(reference);
}

TEST(Icon, FindToolTypeMatchesWholeNamesWithoutCase) {
    char hostname[] = "HOSTNAME=elsewhere";
    char hostEntry[] = "Host=127.0.0.1";
    char bare[] = "WINDOW";
    char empty[] = "PASS=";
    char disabled[] = "(SCALE)";
    char *array[] = {hostname, hostEntry, bare, empty, disabled, nullptr};
    struct Case {
        const char *name;
        const char *value;  // null: not found
    };
    const Case cases[] = {
        {"HOST", "127.0.0.1"}, {"host", "127.0.0.1"}, {"HostName", "elsewhere"}, {"WINDOW", ""},
        {"PASS", ""},          {"WIN", nullptr},      {"HOSTNAMES", nullptr},    {"SCALE", nullptr},
    };
    for (const Case &c : cases) {
        const char *found = FindToolType(array, c.name);
        if (c.value == nullptr) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_STREQ(found, c.value) << c.name;
        }
    }
    // The value lies inside its entry, so a caller can tell which entry held it.
    EXPECT_EQ(FindToolType(array, "HOST"), hostEntry + 5);
    EXPECT_EQ(FindToolType(array, "WINDOW"), bare + 6);
    EXPECT_EQ(FindToolType(nullptr, "HOST"), nullptr);
}

TEST(Icon, MissingIconIsNotFound) {
    IconFolder folder;
    SetIoErr(0);
    EXPECT_EQ(GetDiskObject(folder.name("nothing").c_str()), nullptr);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
}

TEST(Icon, AnIconNameThatIsNoFileIsTheWrongTypeAtOnce) {
    IconFolder folder;
    // With no writer, opening a FIFO for reading the ordinary way waits for ever.
    ASSERT_EQ(mkfifo(folder.name("fifo.info").c_str(), 0600), 0);
    fs::create_directory(folder.name("drawer.info"));
    for (const char *name : {"fifo", "drawer"}) {
        SetIoErr(0);
        EXPECT_EQ(GetDiskObject(folder.name(name).c_str()), nullptr) << name;
        EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE) << name;
    }
}

TEST(Icon, TruncatedIconsAreRejected) {
    IconFolder folder;
    DiskObject *drawer = GetDefDiskObject(WBDRAWER);
    ASSERT_NE(drawer, nullptr);
    drawer->do_DefaultTool = defaultTool;
    drawer->do_ToolTypes = toolTypes;
    drawer->do_ToolWindow = toolWindow;
    ASSERT_TRUE(PutDiskObject(folder.name("whole").c_str(), drawer));
    FreeDiskObject(drawer);
    const std::vector<UBYTE> whole = fileBytes(folder.name("whole.info"));

    const std::string cut = folder.name("cut");
    for (size_t size = 0; size < whole.size(); ++size) {
        writeFileBytes(cut + ".info", whole, size);
        SetIoErr(0);
        DiskObject *object = GetDiskObject(cut.c_str());
        EXPECT_EQ(object, nullptr) << "cut to " << size << " bytes";
        EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE) << "cut to " << size << " bytes";
        FreeDiskObject(object);
    }

    // Data of newer icon formats after the classic part does not disturb it.
    std::vector<UBYTE> longer = whole;
    for (char c : std::string("FORM\0\0\0\4ICON", 12)) longer.push_back(static_cast<UBYTE>(c));
    writeFileBytes(cut + ".info", longer, longer.size());
    DiskObject *object = GetDiskObject(cut.c_str());
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->do_ToolWindow, toolWindow);
    FreeDiskObject(object);
}

TEST(Icon, DamagedFieldsAreRejected) {
    IconFolder folder;
    SmallImages images;
    const DiskObject written = projectIcon(images);
    ASSERT_TRUE(PutDiskObject(folder.name("good").c_str(), &written));
    const std::vector<UBYTE> good = fileBytes(folder.name("good.info"));

    const size_t firstImage = 78;
    const size_t tool = 78 + 2 * (20 + 24);
    const size_t types = tool + 4 + sizeof defaultTool;
    struct Damage {
        const char *what;
        size_t offset;
        std::vector<UBYTE> bytes;
    };
    const Damage damages[] = {
        {"magic", 0, {0xE3, 0x11}},
        {"version", 2, {0x00, 0x02}},
        {"image width", firstImage + 4, {0x7F, 0xFF}},
        {"negative image height", firstImage + 6, {0xFF, 0xFF}},
        {"image depth", firstImage + 8, {0x00, 0xC8}},
        {"default tool length", tool, {0x7F, 0xFF, 0xFF, 0xFF}},
        {"tool-type count", types, {0xFF, 0xFF, 0xFF, 0xFC}},
        {"tool-type count not in entries", types, {0x00, 0x00, 0x00, 0x19}},
        {"tool-type count of no array", types, {0x00, 0x00, 0x00, 0x00}},
        {"tool-type length", types + 4, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    const std::string damaged = folder.name("damaged");
    for (const Damage &damage : damages) {
        std::vector<UBYTE> bytes = good;
        std::copy(damage.bytes.begin(), damage.bytes.end(), bytes.begin() + static_cast<long>(damage.offset));
        writeFileBytes(damaged + ".info", bytes, bytes.size());
        SetIoErr(0);
        DiskObject *object = GetDiskObject(damaged.c_str());
        EXPECT_EQ(object, nullptr) << damage.what;
        EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE) << damage.what;
        FreeDiskObject(object);
    }
}

TEST(Icon, WritingReplacesTheOldIconOrFailsWithAReason) {
    IconFolder folder;
    SmallImages images;
    DiskObject object = projectIcon(images);
    ASSERT_TRUE(PutDiskObject(folder.name("config").c_str(), &object));
    object.do_ToolTypes = nullptr;
    ASSERT_TRUE(PutDiskObject(folder.name("config").c_str(), &object));
    DiskObject *read = GetDiskObject(folder.name("config").c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->do_ToolTypes, nullptr);
    FreeDiskObject(read);
    // Nothing but the icon is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);

    SetIoErr(0);
    EXPECT_FALSE(PutDiskObject(folder.name("no-such-folder/config").c_str(), &object));
    EXPECT_EQ(IoErr(), ERROR_DIR_NOT_FOUND);
}

}  // namespace
