// exec: lists, tasks, signals, message ports, memory, semaphores, libraries.
//
// There is one program task; other host threads (the clipboard watcher, a test's
// peer) may only Signal() it. A task's signals are a 32-bit set plus a wake-up
// descriptor that becomes readable whenever a signal arrives, so that a wait on
// sockets can also end on a signal (see WaitSelect).
#pragma once

#include "exec_types.h"

struct Node {
    Node *ln_Succ;
    Node *ln_Pred;
    UBYTE ln_Type;
    BYTE ln_Pri;
    char *ln_Name;
};

// A list with the classic head/tail sentinel overlap: an empty list has
// lh_Head pointing at lh_Tail and lh_TailPred pointing at the list itself.
struct List {
    Node *lh_Head;
    Node *lh_Tail;
    Node *lh_TailPred;
    UBYTE lh_Type;
    UBYTE l_pad;
};

// The node of lists that need no type, priority or name (hooks, for one).
struct MinNode {
    MinNode *mln_Succ;
    MinNode *mln_Pred;
};

enum : UBYTE { NT_UNKNOWN = 0, NT_TASK = 1, NT_MSGPORT = 4, NT_MESSAGE = 5, NT_REPLYMSG = 7, NT_LIBRARY = 9 };

void NewList(List *list);
void AddTail(List *list, Node *node);
void Remove(Node *node);
Node *RemHead(List *list);
inline bool IsListEmpty(const List *list) { return list->lh_TailPred == reinterpret_cast<const Node *>(list); }

struct TaskHost;  // host-side wake-up state, private to exec.cpp

struct Task {
    Node tc_Node;
    ULONG tc_SigAlloc;
    ULONG tc_SigWait;
    TaskHost *tc_Host;
};

Task *FindTask(CONST_STRPTR name);  // only FindTask(nullptr) is supported
BYTE AllocSignal(BYTE signalNumber);  // -1 picks any free bit
void FreeSignal(BYTE signalNumber);
void Signal(Task *task, ULONG signals);  // safe from any thread and from a POSIX signal handler
ULONG Wait(ULONG signalSet);
ULONG SetSignal(ULONG newSignals, ULONG signalSet);

constexpr ULONG SIGBREAKB_CTRL_C = 12;
constexpr ULONG SIGBREAKF_CTRL_C = 1UL << SIGBREAKB_CTRL_C;
constexpr ULONG SIGBREAKF_CTRL_D = 1UL << 13;
constexpr ULONG SIGBREAKF_CTRL_E = 1UL << 14;
constexpr ULONG SIGBREAKF_CTRL_F = 1UL << 15;

// The descriptor that is readable while the task has signals pending; for waits
// built on poll(). Host code only.
int TaskWakeDescriptor(Task *task);
// Drains the wake-up descriptor after a poll() so that it reflects the set again.
void TaskAcknowledgeWake(Task *task);

struct MsgPort {
    Node mp_Node;
    UBYTE mp_Flags;
    UBYTE mp_SigBit;
    Task *mp_SigTask;
    List mp_MsgList;
};

struct Message {
    Node mn_Node;
    MsgPort *mn_ReplyPort;
    UWORD mn_Length;
};

MsgPort *CreateMsgPort();
void DeleteMsgPort(MsgPort *port);
void PutMsg(MsgPort *port, Message *message);
Message *GetMsg(MsgPort *port);
void ReplyMsg(Message *message);
Message *WaitPort(MsgPort *port);

constexpr ULONG MEMF_ANY = 0;
constexpr ULONG MEMF_PUBLIC = 1UL << 0;
constexpr ULONG MEMF_CHIP = 1UL << 1;
constexpr ULONG MEMF_FAST = 1UL << 2;
constexpr ULONG MEMF_CLEAR = 1UL << 16;

APTR AllocVec(ULONG byteSize, ULONG requirements);
void FreeVec(APTR memoryBlock);

struct SignalSemaphore {
    Node ss_Link;
    void *ss_Host;  // the host mutex, created by InitSemaphore
};

void InitSemaphore(SignalSemaphore *semaphore);
void ObtainSemaphore(SignalSemaphore *semaphore);
void ReleaseSemaphore(SignalSemaphore *semaphore);

// Task switching cannot be switched off here; Forbid() takes one program-wide
// recursive lock that every other holder of shared exec state also takes.
void Forbid();
void Permit();

struct Library {
    Node lib_Node;
    UWORD lib_Version;
    UWORD lib_Revision;
    CONST_STRPTR lib_IdString;
};

// Opens one of the libraries this host provides; none for an unknown name or
// a version above what is provided.
Library *OpenLibrary(CONST_STRPTR name, ULONG version);
void CloseLibrary(Library *library);
// Lets a test make a library unavailable (to see how a missing one is handled).
void SetLibraryAvailable(CONST_STRPTR name, bool available);
