// Shared by the icon reader, writer and default image: the layout of a
// ".info" file and the ownership of what GetDiskObject hands out.
//
// A file is the DiskObject record as the 68000 saw it (78 bytes, every
// pointer a 32-bit word that only says "present" when non-zero), then in this
// order, each only when its word in the record is non-zero:
//   the drawer's window (56 bytes)          do_DrawerData
//   the normal image record (20) + planes   GadgetRender
//   the selected image record (20) + planes SelectRender
//   the default tool                        do_DefaultTool
//   the tool types                          do_ToolTypes
//   the tool window                         do_ToolWindow
//   dd_Flags and dd_ViewModes (6 bytes)     do_DrawerData, revision 1 icons
// A text is a 32-bit length (counting its NUL) and the bytes with the NUL.
// The tool types start with a 32-bit word (entries + 1) * 4.
#pragma once

#include <cstddef>

#include "icon.h"

namespace icon_format {

constexpr size_t kDiskObjectSize = 78;
constexpr size_t kOldDrawerDataSize = 56;
constexpr size_t kDrawerData2Size = 6;
constexpr size_t kImageSize = 20;

// Offsets inside the DiskObject record.
constexpr size_t kMagic = 0;
constexpr size_t kVersion = 2;
constexpr size_t kGadget = 4;
constexpr size_t kGadgetLeftEdge = kGadget + 4;
constexpr size_t kGadgetTopEdge = kGadget + 6;
constexpr size_t kGadgetWidth = kGadget + 8;
constexpr size_t kGadgetHeight = kGadget + 10;
constexpr size_t kGadgetFlags = kGadget + 12;
constexpr size_t kGadgetActivation = kGadget + 14;
constexpr size_t kGadgetType = kGadget + 16;
constexpr size_t kGadgetRender = kGadget + 18;
constexpr size_t kSelectRender = kGadget + 22;
constexpr size_t kGadgetText = kGadget + 26;
constexpr size_t kMutualExclude = kGadget + 30;
constexpr size_t kSpecialInfo = kGadget + 34;
constexpr size_t kGadgetId = kGadget + 38;
constexpr size_t kUserData = kGadget + 40;  // the icon's revision
constexpr size_t kType = 48;
constexpr size_t kDefaultTool = 50;
constexpr size_t kToolTypes = 54;
constexpr size_t kCurrentX = 58;
constexpr size_t kCurrentY = 62;
constexpr size_t kDrawerData = 66;
constexpr size_t kToolWindow = 70;
constexpr size_t kStackSize = 74;

// Offsets inside an Image record.
constexpr size_t kImageLeftEdge = 0;
constexpr size_t kImageTopEdge = 2;
constexpr size_t kImageWidth = 4;
constexpr size_t kImageHeight = 6;
constexpr size_t kImageDepth = 8;
constexpr size_t kImageData = 10;
constexpr size_t kImagePlanePick = 14;
constexpr size_t kImagePlaneOnOff = 15;
constexpr size_t kImageNext = 16;

// What a stored pointer word says: only zero or not.
constexpr ULONG kPresent = 1;

// Limits well above any real icon, so that a damaged or hostile file cannot
// make us allocate without bound.
constexpr size_t kMaxFileSize = 4UL << 20;
constexpr WORD kMaxImageSide = 1024;
constexpr WORD kMaxImageDepth = 8;

constexpr size_t imageDataWords(WORD width, WORD height, WORD depth) {
    return static_cast<size_t>((width + 15) / 16) * static_cast<size_t>(height) * static_cast<size_t>(depth);
}

}  // namespace icon_format

// Everything a DiskObject of ours points at is allocated through it, so that
// FreeDiskObject releases exactly that, even after the caller has pointed
// fields elsewhere for a while.
struct IconAllocation;

struct OwnedDiskObject {
    DiskObject object;  // first: the caller's pointer is this record's
    IconAllocation *allocations;
};

OwnedDiskObject *newOwnedDiskObject();
// Zero-filled memory that lives as long as the object; none when out of memory.
void *allocateForIcon(OwnedDiskObject *owner, size_t size);
char *copyTextForIcon(OwnedDiskObject *owner, const char *text, size_t length);

// The built-in project picture: a monitor showing a little remote desktop.
const Image &defaultIconImage();
const Image &defaultIconSelectedImage();
