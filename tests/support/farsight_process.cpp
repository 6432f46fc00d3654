#include "support/farsight_process.h"

#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/run_binary.h"
#include "support/spawn_logged.h"
#include "support/test_directory.h"

FarsightProcess::~FarsightProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool FarsightProcess::start(const std::vector<std::string> &args, const std::vector<std::string> &environment) {
    // A log of each run's own: runs of one test program share the folder.
    static const std::string folder = makeTestDirectory("farsight-run");
    static int runs = 0;
    log_ = folder + "/farsight-" + std::to_string(++runs) + ".log";
    std::filesystem::remove(log_);
    std::vector<std::string> argv{FARSIGHT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = mergedEnvironment(environment);
    std::vector<char *> envp;
    for (std::string &entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    return spawnLogged(argv, log_, -1, envp.data(), &pid_) == 0;
}

bool FarsightProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    return false;
}

void FarsightProcess::signal(int number) {
    if (pid_ > 0) kill(pid_, number);
}

int FarsightProcess::waitForExit() {
    if (!eventually([this] { return !running(); })) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        exitStatus_ = 128 + SIGKILL;
        pid_ = -1;
    }
    return exitStatus_;
}

bool FarsightProcess::catches(int number) const {
    if (pid_ <= 0) return false;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        return (caught >> (number - 1)) & 1;
    }
    return false;
}

std::string FarsightProcess::log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
