// The program entry: start-up, the connection cycle, shutdown.
#pragma once

// Returns the process exit status: 0 for a normal end, non-zero when the
// options could not be read.
int runProgram(int argc, char **argv);
