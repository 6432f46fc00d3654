// What an X server holds down: the keys its keyboard state has pressed, by
// their first key symbol's name.
#pragma once

#include <string>
#include <vector>

// The names of the keys down on display (":N"); one entry "(no display)"
// when it cannot be opened.
std::vector<std::string> keysHeldOn(const std::string &display);
