#include "support/spawn_logged.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

int spawnLogged(const std::vector<std::string> &args, const std::string &log, int outFd, char *const *envp,
                pid_t *pid) {
    std::vector<std::string> copies = args;
    std::vector<char *> argv;
    for (std::string &a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    *pid = -1;
    const int spawned = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), envp != nullptr ? envp : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) *pid = -1;
    return spawned;
}

void stopProcess(pid_t *pid, int signal) {
    if (*pid > 0) {
        kill(*pid, signal);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
    }
}
