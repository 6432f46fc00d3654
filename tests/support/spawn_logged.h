// Starting and stopping the helper programs of a test (X servers, VNC
// servers, X clients) with their output in a log file.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Starts args[0], looked up on PATH, with standard input from /dev/null,
// standard output on outFd (appended to log when outFd < 0) and standard
// error appended to log; envp null means this process's environment.
// Returns 0 with *pid set, or posix_spawn's error number.
int spawnLogged(const std::vector<std::string> &args, const std::string &log, int outFd, char *const *envp,
                pid_t *pid);

// Sends signal to a started process and reaps it; *pid becomes -1.
void stopProcess(pid_t *pid, int signal = SIGTERM);
