#include "support/ssh_gateway.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/eventually.h"
#include "support/loopback.h"
#include "support/run_binary.h"
#include "support/spawn_logged.h"

namespace {

constexpr const char kServer[] = "/usr/sbin/sshd";  // sshd refuses to run from a relative path
constexpr const char kClient[] = "/usr/bin/ssh";

std::string readAll(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes whose parent is pid, and theirs: sshd's sessions and what runs in them.
std::vector<pid_t> descendantsOf(pid_t pid) {
    std::vector<std::pair<pid_t, pid_t>> parents;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readAll(entry.path().string() + "/stat");
        // "pid (command) state ppid ...": the command may hold blanks and parentheses.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        parents.emplace_back(static_cast<pid_t>(std::atoi(name.c_str())), parent);
    }
    std::vector<pid_t> found = {pid};
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto &[child, parent] : parents)
            if (parent == found[i]) found.push_back(child);
    found.erase(found.begin());
    return found;
}

}  // namespace

bool SshGateway::makeKeys() {
    for (const char *name : {"host_key", "user_key", "stranger_key"}) {
        ProgramRun made = runBinary("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", name, "-f", folder_ + "/" + name});
        if (made.exitStatus != 0) {
            error_ = "ssh-keygen: " + made.err;
            return false;
        }
    }
    std::filesystem::copy_file(folder_ + "/user_key.pub", folder_ + "/authorized_keys");
    return true;
}

bool SshGateway::installed() { return access(kServer, X_OK) == 0 && access(kClient, X_OK) == 0; }

bool SshGateway::start(const std::string &folder) {
    folder_ = folder;
    const passwd *account = getpwuid(getuid());
    if (account == nullptr) {
        error_ = "no account for this user";
        return false;
    }
    user_ = account->pw_name;
    if (!makeKeys()) return false;
    // Where sshd keeps its unprivileged children; it insists on it existing.
    if (getuid() == 0) mkdir("/run/sshd", 0755);

    // A port found free may be taken by another test's server before sshd
    // binds it: then sshd ends at once, and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (startOnFreePort()) return true;
        if (log().find("Address already in use") == std::string::npos) return false;
    }
    return false;
}

bool SshGateway::startOnFreePort() {
    port_ = freeLoopbackPort();
    const std::string config = folder_ + "/sshd_config";
    std::ofstream(config) << "ListenAddress 127.0.0.1:" << port_ << "\n"
                          << "HostKey " << folder_ << "/host_key\n"
                          << "AuthorizedKeysFile " << folder_ << "/authorized_keys\n"
                          << "PidFile none\n"
                          << "PermitRootLogin prohibit-password\n"
                          << "PasswordAuthentication no\n"
                          << "KbdInteractiveAuthentication no\n"
                          << "UsePAM no\n"
                          << "StrictModes no\n"  // the test folder lies under the shared temporary folder
                          << "AllowTcpForwarding yes\n"
                          << "LogLevel VERBOSE\n";
    std::ofstream(folder_ + "/known_hosts") << "[127.0.0.1]:" << port_ << " " << readAll(folder_ + "/host_key.pub");
    if (spawnLogged({kServer, "-D", "-e", "-f", config}, folder_ + "/sshd.log", -1, nullptr, &pid_) != 0) {
        error_ = "sshd could not be started";
        return false;
    }
    const bool up = eventually([&] { return loopbackAccepts(port_) || waitpid(pid_, nullptr, WNOHANG) == pid_; });
    if (!up || waitpid(pid_, nullptr, WNOHANG) != 0) {
        pid_ = -1;
        error_ = "sshd did not come up: " + log();
        return false;
    }
    return true;
}

void SshGateway::stop() {
    if (pid_ <= 0) return;
    // Collected before any is stopped, so that none is handed to init first.
    for (pid_t session : descendantsOf(pid_)) kill(session, SIGTERM);
    stopProcess(&pid_);
}

std::string SshGateway::viaCommand(const std::string &key) const {
    const std::string identity = key.empty() ? folder_ + "/user_key" : key;
    return std::string(kClient) + " -F /dev/null -f -o ExitOnForwardFailure=yes -o BatchMode=yes" +
           " -o StrictHostKeyChecking=yes -o GlobalKnownHostsFile=/dev/null -o \"UserKnownHostsFile=" + folder_ +
           "/known_hosts\" -o IdentitiesOnly=yes -i \"" + identity + "\" -L %L:%H:%R %G sleep 20";
}

std::string SshGateway::log() const { return readAll(folder_ + "/sshd.log"); }
