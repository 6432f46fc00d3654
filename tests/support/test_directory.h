// A folder of this test process for the files a test writes (pictures for a
// server's screen), named after the test and the process so parallel runs
// keep apart.
#pragma once

#include <string>

// Creates <temp>/<name>-<pid> and returns its path.
std::string makeTestDirectory(const std::string &name);
// Removes it with everything in it; an empty path is left alone.
void removeTestDirectory(const std::string &directory);
