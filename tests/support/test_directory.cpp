#include "support/test_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

std::string makeTestDirectory(const std::string &name) {
    std::string directory =
        (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + "-XXXXXX")).string();
    // mkdtemp makes it for its owner alone: the program writes only into
    // folders nobody else may change.
    if (mkdtemp(directory.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + directory);
    return directory;
}

void removeTestDirectory(const std::string &directory) {
    std::error_code ignored;
    if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
}
