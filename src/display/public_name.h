// The own screen's public name: its short title, or "%s [%ld]" of it with the
// first counter from 2 that no public screen's title has taken.
#pragma once

struct Display;

void makePublicName(Display *display);
