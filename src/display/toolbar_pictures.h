// The toolbar's nine pictures, CHK8 blocks built into the program, and the
// colour table they share.
#pragma once

#include <array>

#include "platform/exec_types.h"

// In the order of the buttons on the strip.
enum ToolbarPicture : LONG {
    kPictureOptions,
    kPictureInformation,
    kPictureFullScreen,
    kPictureRefresh,
    kPictureFileTransfer,
    kPictureReconnect,
    kPictureIconify,
    kPictureExit,
    kPictureAbout,
    kToolbarPictureCount
};

constexpr ULONG kToolbarPictureSide = 26;
constexpr ULONG kToolbarColourCount = 248;
// A colour-indexed write may look up any byte value, so the table is a full
// 256 entries; those past the toolbar's colours are black.
constexpr ULONG kColourTableEntries = 256;

// The background every picture is drawn on.
constexpr UBYTE kToolbarBackgroundIndex = 21;

extern const std::array<ULONG, kColourTableEntries> toolbarColourTable;  // 0x00RRGGBB

const UBYTE *toolbarPicture(LONG picture);  // its CHK8 block
ULONG toolbarPictureBytes(LONG picture);    // the block's length
CONST_STRPTR toolbarPictureName(LONG picture);  // lower case, for files
