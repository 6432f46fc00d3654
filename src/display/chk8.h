// CHK8: an 8-bit chunky picture. Big-endian header: "CHK8", width (u16),
// height (u16), n palette entries (u16); then n entries of 4 bytes, then one
// colour index per pixel, rows top to bottom without padding. The colours
// come from whoever draws it, so the palette entries are skipped.
#pragma once

#include "platform/exec_types.h"

constexpr ULONG kChk8HeaderSize = 10;
constexpr ULONG kChk8PaletteEntrySize = 4;

struct Chk8Picture {
    ULONG width, height;
    const UBYTE *pixels;
};

Chk8Picture readChk8(const UBYTE *block);
