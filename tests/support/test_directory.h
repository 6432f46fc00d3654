// A folder of this test process for the files a test writes (pictures for a
// server's screen, saved settings, a server's logs), named after the test
// and the process and new at each call, so that parallel runs and two
// folders of one test keep apart.
#pragma once

#include <string>

// Creates <temp>/<name>-<pid>-XXXXXX, open to its owner alone, and returns
// its path; throws std::system_error when it cannot.
std::string makeTestDirectory(const std::string &name);
// Removes it with everything in it; an empty path is left alone.
void removeTestDirectory(const std::string &directory);
