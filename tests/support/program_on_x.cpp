#include "support/program_on_x.h"

#include <signal.h>

#include <cstdlib>
#include <sstream>

#include "support/eventually.h"
#include "support/xvnc_server.h"

std::string missingProgram(const std::vector<std::string> &programs) {
    for (const std::string &program : programs) {
        if (!programOnPath(program.c_str())) return program;
    }
    return std::string();
}

bool ProgramOnX::startDisplay(const std::string &geometry) { return host.startDisplay(geometry); }

std::vector<std::string> programEnvironment(const std::string &display, const std::string &configFolder,
                                            const std::vector<std::string> &more) {
    std::vector<std::string> environment = {
        "DISPLAY=" + display,
        "FARSIGHT_HOST=",
        "FarsightKey=",
        "FarsightHosts=",
        "FarsightHideChar=",
        "XDG_CONFIG_HOME=" + (configFolder.empty() ? std::string("/nonexistent") : configFolder),
        "LSAN_OPTIONS=print_suppressions=0:suppressions=" FARSIGHT_SOURCE_DIR "/tests/integration/sdl_libraries.supp"};
    // runBinary takes the last entry of a name.
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
}

std::vector<std::string> ProgramOnX::environment(const std::string &configFolder,
                                                 const std::vector<std::string> &more) const {
    return programEnvironment(host.display(), configFolder, more);
}

bool ProgramOnX::start(const std::vector<std::string> &args, const std::string &configFolder,
                       const std::vector<std::string> &more) {
    return viewer.start(args, environment(configFolder, more));
}

int ProgramOnX::stop() {
    viewer.signal(SIGINT);
    return viewer.waitForExit();
}

ProgramRun ProgramOnX::onHost(const std::vector<std::string> &command) const {
    return runBinary("/usr/bin/env", command, {"DISPLAY=" + host.display()});
}

int ProgramOnX::xdotool(const std::vector<std::string> &args) const {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return onHost(command).exitStatus;
}

XWindowBox ProgramOnX::geometry(const std::string &id) const {
    XWindowBox box;
    box.id = id;
    std::istringstream lines(onHost({"xdotool", "getwindowgeometry", "--shell", id}).out);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X") box.x = value;
        if (name == "Y") box.y = value;
        if (name == "WIDTH") box.width = value;
        if (name == "HEIGHT") box.height = value;
    }
    box.found = box.width > 0;
    return box;
}

XWindowBox ProgramOnX::window(const std::string &pattern, bool onlyVisible, const std::string &skipped) const {
    std::vector<std::string> search = {"xdotool", "search"};
    if (onlyVisible) search.push_back("--onlyvisible");
    search.insert(search.end(), {"--name", pattern});
    std::istringstream ids(onHost(search).out);
    for (std::string id; ids >> id;) {
        if (id != skipped) return geometry(id);
    }
    return XWindowBox{};
}

XWindowBox ProgramOnX::awaitWindow(const std::string &pattern, bool onlyVisible) {
    XWindowBox box;
    eventually([&] { return (box = window(pattern, onlyVisible)).found || !viewer.running(); });
    return box;
}

std::string ProgramOnX::focusedWindow() const {
    std::string id;
    std::istringstream(onHost({"xdotool", "getwindowfocus"}).out) >> id;
    return id;
}
