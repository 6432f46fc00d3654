#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_private.h"

namespace {

constexpr size_t kLongestName = 255;

// The name becomes a file name in the saved folder and a host environment
// name, so it may not climb out of the folder or hold the '=' of "NAME=value".
bool validName(CONST_STRPTR name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    if (std::strlen(name) > kLongestName) return false;
    return std::strpbrk(name, "/=") == nullptr;
}

std::string homeFolder() {
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd *user = getpwuid(getuid());
    return (user != nullptr && user->pw_dir != nullptr) ? user->pw_dir : "";
}

// A relative XDG_CONFIG_HOME is to be ignored, like an unset one.
std::string savedFolder() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string base = (config != nullptr && config[0] == '/') ? std::string(config) : homeFolder() + "/.config";
    return base + "/farsight/env";
}

bool readSaved(CONST_STRPTR name, std::string *value) {
    const int file = open((savedFolder() + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    value->clear();
    char chunk[512];
    for (;;) {
        const ssize_t got = read(file, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            close(file);
            return got == 0;
        }
        value->append(chunk, static_cast<size_t>(got));
    }
}

// Creates every missing folder of path, private to the user.
bool makeFolders(const std::string &path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool writeAll(int file, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t put = write(file, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Written beside the old file and renamed over it, so a reader never sees half a value.
bool writeSaved(CONST_STRPTR name, const std::string &value) {
    const std::string folder = savedFolder();
    if (!makeFolders(folder)) return false;
    const std::string target = folder + "/" + name;
    const std::string scratch = target + ".new-" + std::to_string(getpid());
    const int file = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return false;
    bool written = writeAll(file, value.data(), value.size());
    int writeError = errno;
    if (close(file) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (written && rename(scratch.c_str(), target.c_str()) == 0) return true;
    if (written) writeError = errno;
    unlink(scratch.c_str());
    errno = writeError;
    return false;
}

}  // namespace

LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags) {
    if (!validName(name) || buffer == nullptr || size <= 0 || (flags & GVF_LOCAL_ONLY) != 0) {
        SetIoErr(ERROR_OBJECT_NOT_FOUND);
        return -1;
    }
    std::string value;
    if (const char *inProcess = std::getenv(name)) {
        value = inProcess;
    } else if (!readSaved(name, &value)) {
        SetIoErr(errno == ENOENT ? ERROR_OBJECT_NOT_FOUND : dosErrorFromErrno(errno, false));
        return -1;
    }
    if ((flags & GVF_BINARY_VAR) == 0) {
        const size_t newline = value.find('\n');
        if (newline != std::string::npos) value.resize(newline);
    }
    const bool terminate = (flags & GVF_DONT_NULL_TERM) == 0;
    const size_t room = static_cast<size_t>(size) - (terminate ? 1 : 0);
    const size_t length = value.size() < room ? value.size() : room;
    std::memcpy(buffer, value.data(), length);
    if (terminate) buffer[length] = '\0';
    SetIoErr(static_cast<LONG>(value.size()));
    return static_cast<LONG>(length);
}

BOOL SetVar(CONST_STRPTR name, CONST_STRPTR buffer, LONG size, ULONG flags) {
    if (!validName(name)) {
        SetIoErr(ERROR_INVALID_COMPONENT_NAME);
        return FALSE;
    }
    if ((flags & GVF_LOCAL_ONLY) != 0) {
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        return FALSE;
    }
    const bool save = (flags & GVF_SAVE_VAR) != 0;
    if (buffer == nullptr) {
        if (save && unlink((savedFolder() + "/" + name).c_str()) != 0 && errno != ENOENT) {
            SetIoErr(dosErrorFromErrno(errno, true));
            return FALSE;
        }
        unsetenv(name);
        return TRUE;
    }
    // The host environment holds text only, so a value ends at its first NUL.
    const size_t length = size < 0 ? std::strlen(buffer) : strnlen(buffer, static_cast<size_t>(size));
    const std::string value(buffer, length);
    if (save && !writeSaved(name, value)) {
        SetIoErr(dosErrorFromErrno(errno, true));
        return FALSE;
    }
    if (setenv(name, value.c_str(), 1) != 0) {
        SetIoErr(dosErrorFromErrno(errno, true));
        return FALSE;
    }
    return TRUE;
}
