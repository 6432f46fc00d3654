// Pictures for a real server's screen: written as PPM files, set as the root
// window's background, and the screen read back (through convert) to compare
// with.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/exec_types.h"

// A width x height PPM file whose pixel (x, y) is colour(x, y) as 0x00RRGGBB.
bool writePpm(const std::string &file, ULONG width, ULONG height, const std::function<ULONG(ULONG, ULONG)> &colour);
// A picture of many colours, gradients and a flat area, as a PPM file; with
// xwd set, converted to an xwd file as well. Returns the file's path.
std::string writeTestPicture(const std::string &directory, ULONG width, ULONG height, bool xwd);
// Sets the picture as the root window's background.
void paintRoot(const std::string &display, const std::string &ppmFile);
// The screen of an X display as 0x00RRGGBB, row by row (empty when its size
// is not width x height).
std::vector<ULONG> serverScreen(const std::string &display, ULONG width, ULONG height);
