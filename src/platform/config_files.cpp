#include "config_files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "safe_file.h"

namespace {

bool validName(CONST_STRPTR name) {
    return name != nullptr && name[0] != '\0' && name[0] != '.' && std::strchr(name, '/') == nullptr;
}

std::string homeFolder() {
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd *user = getpwuid(getuid());
    return (user != nullptr && user->pw_dir != nullptr) ? user->pw_dir : "";
}

}  // namespace

// A relative XDG_CONFIG_HOME is to be ignored, like an unset one.
std::string configurationFolder() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string base = (config != nullptr && config[0] == '/') ? std::string(config) : homeFolder() + "/.config";
    return base + "/farsight";
}

std::string cacheFolder() {
    const char *cache = std::getenv("XDG_CACHE_HOME");
    std::string base = (cache != nullptr && cache[0] == '/') ? std::string(cache) : homeFolder() + "/.cache";
    return base + "/farsight";
}

bool makePrivateFolders(const std::string &path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool readConfigurationFile(CONST_STRPTR name, ULONG limit, std::string *contents) {
    contents->clear();
    if (!validName(name)) {
        errno = EINVAL;
        return false;
    }
    const std::string folder = configurationFolder();
    const FolderTrust trust = checkFolder(folder.c_str());
    if (trust != FolderTrust::kPrivate) {
        errno = trust == FolderTrust::kMissing ? ENOENT : EACCES;
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!readWholeFile((folder + "/" + name).c_str(), limit, false, &bytes)) return false;
    contents->assign(bytes.begin(), bytes.end());
    return true;
}

bool writeConfigurationFile(CONST_STRPTR name, const void *data, ULONG length) {
    if (!validName(name)) return false;
    const std::string folder = configurationFolder();
    if (!makePrivateFolders(folder)) return false;
    return writeWholeFile((folder + "/" + name).c_str(), data, length, 0600).ok();
}
