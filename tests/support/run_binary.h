// Runs the real farsight program (or any program) and collects what it printed.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    int exitStatus = -1;  // the exit code, or 128 + signal number
    std::string out;
    std::string err;
};

// This process's environment with the changes of runBinary applied.
std::vector<std::string> mergedEnvironment(const std::vector<std::string> &changes);

// Runs program with args; environment entries "NAME=value" are added to (or
// replace) the current environment, "NAME=" entries with a trailing '=' only
// are removed from it.
ProgramRun runBinary(const std::string &program, const std::vector<std::string> &args,
                     const std::vector<std::string> &environment = {});

// farsight itself, as built with the tests.
ProgramRun runFarsight(const std::vector<std::string> &args, const std::vector<std::string> &environment = {});
