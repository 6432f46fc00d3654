// What readOptions fills, in one record, and a private configuration folder so
// that no FarsightKey of the user's own reaches the tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/resources.h"
#include "config/options.h"
#include "config/read_options.h"
#include "platform/dos.h"
#include "platform/icon.h"
#include "support/test_directory.h"

// Every member of the records, so that a value changed or missed shows.
inline std::string describeOptions(const char *host, ULONG port, const char *password, const ViewerOptions &v,
                     const ProtocolOptions &p) {
    std::ostringstream out;
    out << "host=" << host << " port=" << port << " password=" << password << " encoder=" << p.encoderId
        << " depth=" << p.depth << " serverScale=" << p.serverScale << " zlib=" << p.zlibGiven << "/" << p.zlibLevel
        << " jpeg=" << p.jpegGiven << "/" << p.jpegQuality << " noLocal=" << p.noLocalCursor
        << " noCopyRect=" << p.noCopyRect << " reportMouse=" << p.reportMouse << " shared=" << p.shared
        << " security=" << p.security << " user=" << p.user << " ca=" << p.caFile << " via=" << p.via
        << " blocking=" << v.blockingReads << " mode=" << v.screenModeChoice << "/" << v.modeId
        << " cursor=" << v.amigaCursor << " noClip=" << v.noClipboard << " noPrimary=" << v.noPrimary
        << " toolbar=" << v.toolbar << " screenBar=" << v.screenBar << " kbemul=" << v.keyboardEmulation
        << " noLAmiga=" << v.noLeftAmigaKey << " overlay=" << v.overlayOn << "/" << v.overlayThreshold
        << " display=" << v.displayKind << " scale=" << v.scale << " smooth=" << v.smooth
        << " iconify=" << v.iconify << " box=" << v.left << "," << v.top << "," << v.width << "," << v.height
        << " font=" << v.fontName << "/" << v.fontSize << " viewOnly=" << v.viewOnly << " listen=" << v.listen
        << " remoteResize=" << v.remoteResize << " noThreads=" << v.noThreads;
    return out.str();
}

struct OptionSet {
    char host[kHostCapacity];
    ULONG port;
    char password[kPasswordCapacity];
    ViewerOptions viewer;
    ProtocolOptions protocol;
    bool hostGiven;
    bool passwordGiven;
    OptionProblem problem;
    char *programPath;
    LONG result;

    OptionSet() { clear(); }
    ~OptionSet() { release(); }
    OptionSet(const OptionSet &) = delete;
    OptionSet &operator=(const OptionSet &) = delete;

    void clear() {
        std::memset(host, 0x55, sizeof host);
        std::memset(password, 0x55, sizeof password);
        port = 0;
        viewer = ViewerOptions{};
        protocol = ProtocolOptions{};
        hostGiven = passwordGiven = true;
        std::memset(&problem, 0x55, sizeof problem);
        programPath = nullptr;
        result = 12345;
    }
    void release() {
        freeMemory(programPath);
        programPath = nullptr;
        FreeDiskObject(viewer.programIcon);
        viewer.programIcon = nullptr;
    }
    LONG read(const WBStartup *startup) {
        release();
        clear();
        result = readOptions(startup, &programPath, host, &port, password, &viewer, &protocol, &hostGiven,
                             &passwordGiven, &problem);
        return result;
    }
    // A shell start with these words after the program name.
    LONG readCommandLine(const std::vector<std::string> &words, const char *programName = "farsight") {
        std::vector<char *> argv = {const_cast<char *>(programName)};
        for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
        StartProcess(static_cast<int>(argv.size()), argv.data());
        const LONG status = read(nullptr);
        EndProcess();
        return status;
    }
};

// Points XDG_CONFIG_HOME at a fresh folder and clears FarsightKey for the
// lifetime of the guard.
class PrivateSettings {
public:
    PrivateSettings() {
        folder_ = makeTestDirectory("farsight-config");
        remember("XDG_CONFIG_HOME", &config_);
        remember("FarsightKey", &key_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        unsetenv("FarsightKey");
    }
    ~PrivateSettings() {
        restore("XDG_CONFIG_HOME", config_);
        restore("FarsightKey", key_);
        std::filesystem::remove_all(folder_);
    }
    const std::filesystem::path &folder() const { return folder_; }

private:
    struct Saved {
        bool present = false;
        std::string value;
    };
    static void remember(const char *name, Saved *saved) {
        const char *value = std::getenv(name);
        saved->present = value != nullptr;
        if (value != nullptr) saved->value = value;
    }
    static void restore(const char *name, const Saved &saved) {
        if (saved.present)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    std::filesystem::path folder_;
    Saved config_, key_;
};
