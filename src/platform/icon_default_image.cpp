#include <array>
#include <cstring>

#include "dos.h"
#include "icon_private.h"

namespace {

constexpr WORD kWidth = 48;
constexpr WORD kHeight = 30;
constexpr WORD kDepth = 2;
constexpr size_t kWords = icon_format::imageDataWords(kWidth, kHeight, kDepth);

// Pens of the desktop's four colours: '.' grey, '#' black, 'o' white, '~' blue.
constexpr const char *kPicture[kHeight] = {
    "................................................",
    "...##########################################...",
    "...#ooooooooooooooooooooooooooooooooooooooo##...",
    "...#o......................................##...",
    "...#o..##################################..##...",
    "...#o..#~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~#..##...",
    "...#o..#~~~####################~~~~~~~~~#..##...",
    "...#o..#~~~#o##ooooooooooooooo#~~~~~~~~~#..##...",
    "...#o..#~~~####################~~~~~~~~~#..##...",
    "...#o..#~~~#..................#~~~~~~~~~#..##...",
    "...#o..#~~~#..ooo..#########..#~~~~~~~~~#..##...",
    "...#o..#~~~#..ooo.............#~~~~~~~~~#..##...",
    "...#o..#~~~#.......#######....#~~~~~~~~~#..##...",
    "...#o..#~~~#..ooo.............#~~~~~~~~~#..##...",
    "...#o..#~~~#..ooo..#########..#~~~~~~~~~#..##...",
    "...#o..#~~~#..................#~~~~~~~~~#..##...",
    "...#o..#~~~####################~~~~~~~~~#..##...",
    "...#o..#~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~#..##...",
    "...#o..#~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~#..##...",
    "...#o..##################################..##...",
    "...#o................................ooo...##...",
    "...##########################################...",
    "...##########################################...",
    "....................#oooooo#....................",
    "....................#oooooo#....................",
    "..............####################..............",
    "..............#oooooooooooooooooo#..............",
    "..............####################..............",
    "................................................",
    "................................................",
};

constexpr UBYTE penOf(char c) { return c == '#' ? 1 : c == 'o' ? 2 : c == '~' ? 3 : 0; }

// Selected, the monitor lights up: white and blue trade places.
constexpr UBYTE selectedPen(UBYTE pen) { return pen == 2 ? 3 : pen == 3 ? 2 : pen; }

constexpr std::array<UWORD, kWords> packPicture(bool selected) {
    std::array<UWORD, kWords> planes{};
    constexpr size_t wordsPerRow = (kWidth + 15) / 16;
    for (size_t y = 0; y < static_cast<size_t>(kHeight); ++y) {
        for (size_t x = 0; x < static_cast<size_t>(kWidth); ++x) {
            UBYTE pen = penOf(kPicture[y][x]);
            if (selected) pen = selectedPen(pen);
            for (size_t plane = 0; plane < static_cast<size_t>(kDepth); ++plane) {
                if ((pen >> plane) & 1) {
                    const size_t word = (plane * kHeight + y) * wordsPerRow + x / 16;
                    planes[word] = static_cast<UWORD>(planes[word] | (0x8000u >> (x % 16)));
                }
            }
        }
    }
    return planes;
}

std::array<UWORD, kWords> normalPlanes = packPicture(false);
std::array<UWORD, kWords> selectedPlanes = packPicture(true);

constexpr UBYTE kAllPlanes = (1 << kDepth) - 1;
Image normalImage = {0, 0, kWidth, kHeight, kDepth, normalPlanes.data(), kAllPlanes, 0, nullptr};
Image selectedImage = {0, 0, kWidth, kHeight, kDepth, selectedPlanes.data(), kAllPlanes, 0, nullptr};

constexpr LONG kDefaultStackSize = 4096;

Image *copyImage(OwnedDiskObject *owner, const Image &source) {
    auto *image = static_cast<Image *>(allocateForIcon(owner, sizeof(Image)));
    const size_t words = icon_format::imageDataWords(source.Width, source.Height, source.Depth);
    auto *data = static_cast<UWORD *>(allocateForIcon(owner, words * sizeof(UWORD)));
    if (image == nullptr || data == nullptr) return nullptr;
    *image = source;
    std::memcpy(data, source.ImageData, words * sizeof(UWORD));
    image->ImageData = data;
    return image;
}

bool hasWindow(LONG type) { return type == WBDISK || type == WBDRAWER || type == WBGARBAGE; }

}  // namespace

const Image &defaultIconImage() { return normalImage; }
const Image &defaultIconSelectedImage() { return selectedImage; }

DiskObject *GetDefDiskObject(LONG type) {
    if (type < WBDISK || type > WBKICK) {
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        return nullptr;
    }
    OwnedDiskObject *owner = newOwnedDiskObject();
    if (owner == nullptr) {
        SetIoErr(ERROR_NO_FREE_STORE);
        return nullptr;
    }
    DiskObject &object = owner->object;
    object.do_Magic = WB_DISKMAGIC;
    object.do_Version = WB_DISKVERSION;
    Gadget &gadget = object.do_Gadget;
    gadget.Width = kWidth;
    gadget.Height = kHeight;
    gadget.Flags = GFLG_GADGIMAGE | GFLG_GADGHIMAGE;
    gadget.Activation = GACT_RELVERIFY | GACT_IMMEDIATE;
    gadget.GadgetType = GTYP_BOOLGADGET;
    gadget.GadgetRender = copyImage(owner, normalImage);
    gadget.SelectRender = copyImage(owner, selectedImage);
    gadget.UserData = reinterpret_cast<APTR>(static_cast<uintptr_t>(WB_DISKREVISION));
    object.do_Type = static_cast<UBYTE>(type);
    object.do_CurrentX = NO_ICON_POSITION;
    object.do_CurrentY = NO_ICON_POSITION;
    object.do_StackSize = kDefaultStackSize;
    bool ok = gadget.GadgetRender != nullptr && gadget.SelectRender != nullptr;
    if (ok && hasWindow(type)) {
        object.do_DrawerData = static_cast<DrawerData *>(allocateForIcon(owner, sizeof(DrawerData)));
        ok = object.do_DrawerData != nullptr;
        if (ok) {
            NewWindow &window = object.do_DrawerData->dd_NewWindow;
            window.LeftEdge = 50;
            window.TopEdge = 50;
            window.Width = 400;
            window.Height = 150;
            window.DetailPen = 0xFF;
            window.BlockPen = 0xFF;
        }
    }
    if (!ok) {
        FreeDiskObject(&object);
        SetIoErr(ERROR_NO_FREE_STORE);
        return nullptr;
    }
    return &object;
}
