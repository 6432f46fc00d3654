// The keymap's fixed data: where each raw key sits on the host's keyboard and
// the strings of the keys that do not depend on the layout.
#pragma once

#include "exec_types.h"

namespace keymap_tables {

// Raw code -> the xkb name of the key in the same place (the names of the
// host's key positions, whatever its keycodes are).
struct KeyPosition {
    UBYTE code;
    const char *name;
};

constexpr KeyPosition kKeyPositions[] = {
    {0x00, "TLDE"}, {0x01, "AE01"}, {0x02, "AE02"}, {0x03, "AE03"}, {0x04, "AE04"}, {0x05, "AE05"},
    {0x06, "AE06"}, {0x07, "AE07"}, {0x08, "AE08"}, {0x09, "AE09"}, {0x0A, "AE10"}, {0x0B, "AE11"},
    {0x0C, "AE12"}, {0x0D, "BKSL"}, {0x0F, "KP0"},
    {0x10, "AD01"}, {0x11, "AD02"}, {0x12, "AD03"}, {0x13, "AD04"}, {0x14, "AD05"}, {0x15, "AD06"},
    {0x16, "AD07"}, {0x17, "AD08"}, {0x18, "AD09"}, {0x19, "AD10"}, {0x1A, "AD11"}, {0x1B, "AD12"},
    {0x1D, "KP1"}, {0x1E, "KP2"}, {0x1F, "KP3"},
    {0x20, "AC01"}, {0x21, "AC02"}, {0x22, "AC03"}, {0x23, "AC04"}, {0x24, "AC05"}, {0x25, "AC06"},
    {0x26, "AC07"}, {0x27, "AC08"}, {0x28, "AC09"}, {0x29, "AC10"}, {0x2A, "AC11"},
    // The key left of Return on international keyboards shares the PC's
    // backslash position.
    {0x2B, "BKSL"}, {0x2D, "KP4"}, {0x2E, "KP5"}, {0x2F, "KP6"},
    {0x30, "LSGT"}, {0x31, "AB01"}, {0x32, "AB02"}, {0x33, "AB03"}, {0x34, "AB04"}, {0x35, "AB05"},
    {0x36, "AB06"}, {0x37, "AB07"}, {0x38, "AB08"}, {0x39, "AB09"}, {0x3A, "AB10"},
    {0x3C, "KPDL"}, {0x3D, "KP7"}, {0x3E, "KP8"}, {0x3F, "KP9"},
    {0x40, "SPCE"}, {0x41, "BKSP"}, {0x42, "TAB"}, {0x43, "KPEN"}, {0x44, "RTRN"}, {0x45, "ESC"},
    {0x46, "DELE"}, {0x47, "INS"}, {0x48, "PGUP"}, {0x49, "PGDN"}, {0x4A, "KPSU"}, {0x4B, "FK11"},
    {0x4C, "UP"}, {0x4D, "DOWN"}, {0x4E, "RGHT"}, {0x4F, "LEFT"},
    {0x50, "FK01"}, {0x51, "FK02"}, {0x52, "FK03"}, {0x53, "FK04"}, {0x54, "FK05"}, {0x55, "FK06"},
    {0x56, "FK07"}, {0x57, "FK08"}, {0x58, "FK09"}, {0x59, "FK10"},
    // The PC keypad's top row: Num Lock stands where the left bracket was.
    {0x5A, "NMLK"}, {0x5C, "KPDV"}, {0x5D, "KPMU"}, {0x5E, "KPAD"}, {0x5F, "HELP"},
    {0x60, "LFSH"}, {0x61, "RTSH"}, {0x62, "CAPS"}, {0x63, "LCTL"}, {0x64, "LALT"}, {0x65, "RALT"},
    {0x66, "LWIN"}, {0x67, "RWIN"},
    {0x6B, "SCLK"}, {0x6D, "PRSC"}, {0x6E, "PAUS"}, {0x6F, "FK12"}, {0x70, "HOME"}, {0x71, "END"},
};

// Keys whose characters are the same in every layout: the keypad, the
// control characters and the CSI sequences. shifted null: as plain.
struct KeyString {
    UBYTE code;
    const char *plain;
    const char *shifted;
};

#define CSI "\x9B"
constexpr KeyString kKeyStrings[] = {
    {0x0F, "0", nullptr}, {0x1D, "1", nullptr}, {0x1E, "2", nullptr}, {0x1F, "3", nullptr},
    {0x2D, "4", nullptr}, {0x2E, "5", nullptr}, {0x2F, "6", nullptr}, {0x3C, ".", nullptr},
    {0x3D, "7", nullptr}, {0x3E, "8", nullptr}, {0x3F, "9", nullptr}, {0x4A, "-", nullptr},
    {0x5A, "[", nullptr}, {0x5B, "]", nullptr}, {0x5C, "/", nullptr}, {0x5D, "*", nullptr},
    {0x5E, "+", nullptr}, {0x43, "\r", nullptr},
    {0x41, "\b", nullptr}, {0x42, "\t", CSI "Z"}, {0x44, "\r", nullptr}, {0x45, "\x1B", nullptr},
    {0x46, "\x7F", nullptr},
    {0x4C, CSI "A", CSI "T"}, {0x4D, CSI "B", CSI "S"}, {0x4E, CSI "C", CSI " @"}, {0x4F, CSI "D", CSI " A"},
    {0x50, CSI "0~", CSI "10~"}, {0x51, CSI "1~", CSI "11~"}, {0x52, CSI "2~", CSI "12~"},
    {0x53, CSI "3~", CSI "13~"}, {0x54, CSI "4~", CSI "14~"}, {0x55, CSI "5~", CSI "15~"},
    {0x56, CSI "6~", CSI "16~"}, {0x57, CSI "7~", CSI "17~"}, {0x58, CSI "8~", CSI "18~"},
    {0x59, CSI "9~", CSI "19~"},
    {0x4B, CSI "20~", nullptr}, {0x6F, CSI "21~", nullptr}, {0x5F, CSI "?~", nullptr},
    {0x47, CSI "40~", nullptr}, {0x48, CSI "41~", nullptr}, {0x49, CSI "42~", nullptr},
    {0x6E, CSI "43~", nullptr}, {0x70, CSI "44~", nullptr}, {0x71, CSI "45~", nullptr},
    {0x6D, CSI "46~", nullptr},
    // Modifier keys and Scroll Lock: no characters.
    {0x60, "", nullptr}, {0x61, "", nullptr}, {0x62, "", nullptr}, {0x63, "", nullptr},
    {0x64, "", nullptr}, {0x65, "", nullptr}, {0x66, "", nullptr}, {0x67, "", nullptr}, {0x6B, "", nullptr},
};
#undef CSI

}  // namespace keymap_tables
