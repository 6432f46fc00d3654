#include "support/x11vnc_server.h"

#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "support/eventually.h"
#include "support/loopback.h"
#include "support/spawn_logged.h"
#include "support/test_directory.h"

namespace {

// x11vnc reads the whole screen before it listens, which takes a while on a
// large screen of a loaded machine.
constexpr int kStartPatienceSeconds = 120;

}  // namespace

bool X11vncServer::startDisplay(const std::string &geometry) {
    try {
        directory_ = makeTestDirectory("farsight-x11vnc");
    } catch (const std::system_error &failure) {
        error_ = failure.what();
        return false;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Without -noreset the server starts afresh when its last client leaves,
    // and a layout set by setxkbmap (a client that leaves) would go with it.
    spawnLogged({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", geometry + "x24"},
                directory_ + "/xvfb.log", ready[1], nullptr, &xvfb_);
    close(ready[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    char c;
    while (xvfb_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start; see " + directory_;
        stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

namespace {

}  // namespace

// A killed x11vnc leaves the shared memory it grabbed the screen through;
// after a few hundred runs the system's table is full and the next x11vnc
// cannot start. The segments it created go.
void removeSharedMemoryOf(pid_t creator) {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key, id, perms, size, cpid, lpid, attached;
        if (!(fields >> key >> id >> perms >> size >> cpid >> lpid >> attached)) continue;
        // The X server may still hold them until it notices the client is
        // gone; marked for removal, they go with its last detach.
        (void)attached;
        if (cpid == creator) shmctl(static_cast<int>(id), IPC_RMID, nullptr);
    }
}


bool X11vncServer::showImage(const std::string &xwdFile) {
    spawnLogged({"xwud", "-display", display_, "-in", xwdFile, "-noclick"}, directory_ + "/xwud.log", -1, nullptr,
                &viewer_);
    if (viewer_ <= 0) error_ = "cannot run xwud";
    return viewer_ > 0;
}

bool X11vncServer::startServer(const std::vector<std::string> &extraArguments) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        std::vector<std::string> arguments = {"x11vnc", "-display", display_, "-rfbport", std::to_string(port_),
                                              "-localhost", "-noipv6", "-nopw", "-forever", "-shared", "-quiet",
                                              "-noxdamage", "-nocursor"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        spawnLogged(arguments, directory_ + "/x11vnc.log", -1, nullptr, &x11vnc_);
        if (x11vnc_ <= 0) {
            error_ = "cannot run x11vnc";
            return false;
        }
        // x11vnc gives no ready signal of its own: wait for its port, and
        // stop waiting when it exits or after a long while.
        bool exited = false;
        const bool accepts = eventuallyWithin(kStartPatienceSeconds, [&] {
            if (loopbackAccepts(port_)) return true;
            int status;
            exited = waitpid(x11vnc_, &status, WNOHANG) == x11vnc_;
            return exited;
        });
        if (accepts && !exited) return true;
        const pid_t failed = x11vnc_;
        if (exited) x11vnc_ = -1;
        stopProcess(&x11vnc_, SIGKILL);
        removeSharedMemoryOf(failed);
    }
    error_ = "x11vnc did not start; see " + directory_;
    return false;
}


void X11vncServer::stop() {
    // x11vnc's SIGTERM handler calls Xlib, and deadlocks when the signal
    // arrives inside an Xlib call; it has nothing to save, so it is killed.
    const pid_t x11vnc = x11vnc_;
    stopProcess(&x11vnc_, SIGKILL);
    if (x11vnc > 0) removeSharedMemoryOf(x11vnc);
    stopProcess(&viewer_);
    stopProcess(&xvfb_);
}

X11vncServer::~X11vncServer() {
    stop();
    if (!directory_.empty() && error_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

std::string X11vncServer::log() const {
    std::ifstream in(directory_ + "/x11vnc.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
