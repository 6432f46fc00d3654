#include "support/xvnc_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <sstream>

#include "support/loopback.h"
#include "support/run_binary.h"
#include "support/test_directory.h"

extern char **environ;

bool programOnPath(const std::string &program) {
    return runBinary("/bin/sh", {"-c", "command -v " + program + " >/dev/null"}).exitStatus == 0;
}

bool XvncServer::start(const XvncOptions &options) {
    try {
        directory_ = makeTestDirectory("farsight-xvnc");
    } catch (const std::system_error &failure) {
        error_ = failure.what();
        return false;
    }

    std::vector<std::string> args = {"Xvnc", "-displayfd", "1", "-interface", options.interface,
                                     "-nolisten", "tcp", "-geometry", options.geometry, "-depth",
                                     std::to_string(options.depth), "-desktop", options.desktop};
    // -localhost would add 127.0.0.1 and ::1 both to the one interface asked for.
    if (options.interface == "127.0.0.1") args.push_back("-localhost");
    if (options.password.empty()) {
        args.insert(args.end(), {"-SecurityTypes", options.securityTypes.empty() ? "None" : options.securityTypes});
    } else {
        const std::string passwordFile = directory_ + "/passwd";
        const ProgramRun made = runBinary(
            "/bin/sh", {"-c", "printf '%s\\n' \"$1\" | vncpasswd -f > \"$2\"", "sh", options.password, passwordFile});
        if (made.exitStatus != 0) {
            error_ = "vncpasswd -f failed: " + made.err;
            return false;
        }
        args.insert(args.end(), {"-SecurityTypes", options.securityTypes.empty() ? "VncAuth" : options.securityTypes,
                                 "-PasswordFile", passwordFile});
    }
    args.insert(args.end(), options.extraArguments.begin(), options.extraArguments.end());

    // A port taken by someone else between the look and Xvnc's bind makes
    // Xvnc fail; try again with another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        std::vector<std::string> withPort = args;
        withPort.insert(withPort.begin() + 1, {"-rfbport", std::to_string(port_)});
        std::vector<char *> argv;
        for (std::string &a : withPort) argv.push_back(a.data());
        argv.push_back(nullptr);

        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            error_ = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (directory_ + "/log").c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        const int spawned = posix_spawnp(&pid_, "Xvnc", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned != 0) {
            close(ready[0]);
            pid_ = -1;
            error_ = std::string("cannot run Xvnc: ") + std::strerror(spawned);
            return false;
        }
        // Xvnc writes its display number once it has set up its listeners;
        // end-of-file means it gave up.
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        const bool accepts = options.interface == "::1" ? loopback6Accepts(port_) : loopbackAccepts(port_);
        if (!number.empty() && accepts) {
            display_ = ":" + number;
            return true;
        }
        stop();
    }
    error_ = "Xvnc did not start; see its log in " + directory_;
    return false;
}

XvncServer::~XvncServer() {
    stop();
    // A server that failed leaves its log behind for whoever looks into it.
    if (!directory_.empty() && error_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

std::string XvncServer::log() const {
    std::ifstream in(directory_ + "/log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool XvncServer::startSized(ULONG width, ULONG height) {
    XvncOptions options;
    options.geometry = geometryOf(width, height);
    return start(options);
}

void XvncServer::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}
