// Worker tasks: a few processes beside the program task that run work sent to
// them, as exec processes would take messages from one port and reply each.
// The sender keeps every message alive until it is done; a message is done
// once it has run, and only then may the sender read what it wrote.
//
//     message.run = decodeOne;   // decodeOne(message, worker): worker is the
//                                // index (below the pool's size) of the one
//                                // running it, for records of its own
//     putWork(pool, &message);
//     ...                          // the sender goes on meanwhile
//     waitForWork(pool, &message); // what decodeOne wrote is now seen
#pragma once

#include "platform/exec_types.h"

struct WorkMessage {
    void (*run)(WorkMessage *message, ULONG worker);  // called on a worker with the message
    // The pool's own from putWork until done.
    WorkMessage *queued;
    ULONG state;
};

struct WorkerPool;

// The processors the host has online that this program may run on (at least 1).
[[nodiscard]] ULONG onlineProcessors();
// A pool of up to that many workers (1 or more) waiting for messages; none
// when the first could not be started. The others start only when a message
// finds every started one busy: a program that sends one message at a time
// has one worker.
[[nodiscard]] WorkerPool *createWorkerPool(ULONG workers);
// Lets every message sent finish, then ends the workers. Safe with none.
void deleteWorkerPool(WorkerPool *pool);
// The workers started so far.
[[nodiscard]] ULONG workerCount(WorkerPool *pool);

// Queues the message for the first free worker, in the order sent.
void putWork(WorkerPool *pool, WorkMessage *message);
// Whether the message has run (without waiting).
[[nodiscard]] bool workDone(WorkerPool *pool, WorkMessage *message);
// Waits until the message has run.
void waitForWork(WorkerPool *pool, WorkMessage *message);
