// The folder the file requester shows, read from the host's file system.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "asl_private.h"
#include "dos.h"
#include "dos_private.h"

namespace {

bool byNameInEitherCase(const DrawerEntry &a, const DrawerEntry &b) {
    const size_t length = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < length; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a.name[i]));
        const int y = std::tolower(static_cast<unsigned char>(b.name[i]));
        if (x != y) return x < y;
    }
    return a.name.size() < b.name.size();
}

}  // namespace

bool readDrawer(const std::string &path, const char *pattern, std::vector<DrawerEntry> *entries) {
    entries->clear();
    const std::string folder = path.empty() ? "." : path;
    DIR *directory = opendir(folder.c_str());
    if (directory == nullptr) {
        SetIoErr(dosErrorFromErrno(errno, false));
        return false;
    }
    const int descriptor = dirfd(directory);
    std::vector<DrawerEntry> drawers, files;
    while (const dirent *entry = readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        // A link to a folder is a drawer to go into, as the folder is.
        struct stat status {};
        const bool isDrawer = fstatat(descriptor, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        if (isDrawer) {
            drawers.push_back({entry->d_name, true});
        } else if (patternMatches(pattern, entry->d_name)) {
            files.push_back({entry->d_name, false});
        }
    }
    closedir(directory);
    std::sort(drawers.begin(), drawers.end(), byNameInEitherCase);
    std::sort(files.begin(), files.end(), byNameInEitherCase);
    *entries = std::move(drawers);
    entries->insert(entries->end(), files.begin(), files.end());
    SetIoErr(0);
    return true;
}

std::string parentDrawer(const std::string &path) {
    // Relative names are made whole first, so that the parent of the
    // current folder is a folder one can name.
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char resolved[PATH_MAX];
        if (realpath(whole.empty() ? "." : whole.c_str(), resolved) == nullptr) return "";
        whole = resolved;
    }
    while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
    const size_t slash = whole.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return whole.substr(0, slash);
}
