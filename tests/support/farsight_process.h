// The real farsight program running in the background while a test drives
// it (signals, X input) and looks at what it shows; stopped by its pid.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/eventually.h"

class FarsightProcess {
public:
    FarsightProcess() = default;
    ~FarsightProcess();
    FarsightProcess(const FarsightProcess &) = delete;
    FarsightProcess &operator=(const FarsightProcess &) = delete;

    // Starts farsight with args and the environment changes of runBinary;
    // its standard output and error go to a log file of its own.
    bool start(const std::vector<std::string> &args, const std::vector<std::string> &environment);
    bool running();
    void signal(int number);
    // True once it has a handler of its own for the signal (it would die of
    // it before): what a test waits for before asking for snapshots.
    bool catches(int number) const;
    // Waits for the end (killing it if it does not come within a long
    // while, so that a hanging program fails the test instead of hanging
    // it): the exit status, 128 + signal number when killed, -1 when none.
    int waitForExit();
    // Everything it has written so far.
    std::string log() const;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int exitStatus_ = -1;
    std::string log_;
};
