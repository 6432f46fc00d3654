// What the dos files share among themselves and nothing else includes: the
// recorded start of the process, the lock record, and the error mapping.
#pragma once

#include "dos.h"
#include "exec.h"

// A BPTR lock points at one of these; the path is absolute and canonical.
struct FileLock {
    char *fl_Path;
    LONG fl_Access;
};

// The arguments StartProcess recorded, argv[0] included; none before it ran.
int recordedArgumentCount();
char *const *recordedArguments();
// True after a start as "--workbench".
bool startedFromDesktop();

// A lock on an absolute path that is known to exist; 0 when out of memory.
BPTR newLockOnPath(const char *absolutePath, LONG access);
inline FileLock *lockRecord(BPTR lock) { return reinterpret_cast<FileLock *>(lock); }

// The dos error code closest to a host errno value; writing tells a refused
// write from a refused read.
LONG dosErrorFromErrno(int hostError, bool writing);

// Back to the folder the process started in; frees the lock CurrentDir kept for it.
void resetCurrentDir();
