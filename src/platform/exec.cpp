#include "exec.h"
#include "host/host.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

struct TaskHost {
    std::atomic<ULONG> received{0};
    int wakeDescriptor = -1;
};

namespace {

std::recursive_mutex &forbidLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Bits 0-15 belong to the system (the break signals live there).
constexpr ULONG kReservedSignals = 0x0000FFFFUL;

Task *newTask() {
    Task *task = new Task();
    task->tc_Node.ln_Type = NT_TASK;
    task->tc_SigAlloc = kReservedSignals;
    task->tc_Host = new TaskHost();
    task->tc_Host->wakeDescriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return task;
}

}  // namespace

void NewList(List *list) {
    list->lh_Head = reinterpret_cast<Node *>(&list->lh_Tail);
    list->lh_Tail = nullptr;
    list->lh_TailPred = reinterpret_cast<Node *>(list);
}

void AddTail(List *list, Node *node) {
    Node *tail = reinterpret_cast<Node *>(&list->lh_Tail);
    Node *last = list->lh_TailPred;
    node->ln_Succ = tail;
    node->ln_Pred = last;
    last->ln_Succ = node;
    list->lh_TailPred = node;
}

void Remove(Node *node) {
    node->ln_Pred->ln_Succ = node->ln_Succ;
    node->ln_Succ->ln_Pred = node->ln_Pred;
}

Node *RemHead(List *list) {
    if (IsListEmpty(list)) return nullptr;
    Node *node = list->lh_Head;
    Remove(node);
    return node;
}

Task *FindTask(CONST_STRPTR name) {
    if (name != nullptr) return nullptr;
    thread_local Task *self = newTask();
    return self;
}

BYTE AllocSignal(BYTE signalNumber) {
    Task *task = FindTask(nullptr);
    if (signalNumber >= 0) {
        if (signalNumber > 31 || (task->tc_SigAlloc & (1UL << signalNumber))) return -1;
    } else {
        signalNumber = -1;
        for (int bit = 31; bit >= 0; --bit) {
            if (!(task->tc_SigAlloc & (1UL << bit))) {
                signalNumber = static_cast<BYTE>(bit);
                break;
            }
        }
        if (signalNumber < 0) return -1;
    }
    task->tc_SigAlloc |= 1UL << signalNumber;
    task->tc_Host->received.fetch_and(~(1UL << signalNumber));
    return signalNumber;
}

void FreeSignal(BYTE signalNumber) {
    if (signalNumber < 0 || signalNumber > 31) return;
    Task *task = FindTask(nullptr);
    task->tc_SigAlloc &= ~(1UL << signalNumber);
}

void Signal(Task *task, ULONG signals) {
    if (task == nullptr || signals == 0) return;
    task->tc_Host->received.fetch_or(signals);
    uint64_t one = 1;
    // A full counter still leaves the descriptor readable, so a failed write loses nothing.
    ssize_t written = write(task->tc_Host->wakeDescriptor, &one, sizeof one);
    (void)written;
}

int TaskWakeDescriptor(Task *task) { return task->tc_Host->wakeDescriptor; }

void TaskAcknowledgeWake(Task *task) {
    uint64_t count;
    ssize_t got = read(task->tc_Host->wakeDescriptor, &count, sizeof count);
    (void)got;
}

ULONG SetSignal(ULONG newSignals, ULONG signalSet) {
    Task *task = FindTask(nullptr);
    ULONG old = task->tc_Host->received.load();
    ULONG wanted;
    do {
        wanted = (old & ~signalSet) | (newSignals & signalSet);
    } while (!task->tc_Host->received.compare_exchange_weak(old, wanted));
    return old;
}

ULONG Wait(ULONG signalSet) {
    Task *task = FindTask(nullptr);
    task->tc_SigWait = signalSet;
    for (;;) {
        // Window events come in through the host: serve them while waiting,
        // as WaitSelect does, or a WaitPort on a window's port never returns.
        host().pumpEvents();
        TaskAcknowledgeWake(task);
        ULONG got = task->tc_Host->received.fetch_and(~signalSet) & signalSet;
        if (got != 0) {
            task->tc_SigWait = 0;
            return got;
        }
        pollfd wake[2] = {{task->tc_Host->wakeDescriptor, POLLIN, 0}, {host().eventDescriptor(), POLLIN, 0}};
        int ready = poll(wake, wake[1].fd >= 0 ? 2 : 1, host().eventsQueued() ? 0 : -1);
        if (ready < 0 && errno != EINTR) abort();
    }
}

MsgPort *CreateMsgPort() {
    BYTE bit = AllocSignal(-1);
    if (bit < 0) return nullptr;
    auto *port = static_cast<MsgPort *>(AllocVec(sizeof(MsgPort), MEMF_CLEAR));
    if (port == nullptr) {
        FreeSignal(bit);
        return nullptr;
    }
    port->mp_Node.ln_Type = NT_MSGPORT;
    port->mp_SigBit = static_cast<UBYTE>(bit);
    port->mp_SigTask = FindTask(nullptr);
    NewList(&port->mp_MsgList);
    return port;
}

void DeleteMsgPort(MsgPort *port) {
    if (port == nullptr) return;
    FreeSignal(static_cast<BYTE>(port->mp_SigBit));
    FreeVec(port);
}

void PutMsg(MsgPort *port, Message *message) {
    {
        std::lock_guard<std::recursive_mutex> hold(forbidLock());
        message->mn_Node.ln_Type = NT_MESSAGE;
        AddTail(&port->mp_MsgList, &message->mn_Node);
    }
    Signal(port->mp_SigTask, 1UL << port->mp_SigBit);
}

Message *GetMsg(MsgPort *port) {
    std::lock_guard<std::recursive_mutex> hold(forbidLock());
    return reinterpret_cast<Message *>(RemHead(&port->mp_MsgList));
}

void ReplyMsg(Message *message) {
    if (message->mn_ReplyPort == nullptr) {
        message->mn_Node.ln_Type = NT_UNKNOWN;
        return;
    }
    PutMsg(message->mn_ReplyPort, message);
    message->mn_Node.ln_Type = NT_REPLYMSG;
}

Message *WaitPort(MsgPort *port) {
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> hold(forbidLock());
            if (!IsListEmpty(&port->mp_MsgList)) return reinterpret_cast<Message *>(port->mp_MsgList.lh_Head);
        }
        Wait(1UL << port->mp_SigBit);
    }
}

namespace {
// Keeps the block's size in front of it, with the alignment malloc gives.
struct alignas(16) BlockHeader {
    size_t size;
};

// An Amiga's memory is real the moment AllocVec returns it. Large blocks
// (framebuffers, bitmaps) are mapped with their pages in place and cleared by
// the kernel, so that the first update drawn into them does not stop at every
// page for the kernel to find and clear one, and nothing clears them twice.
// Under AddressSanitizer every block stays on its heap, where overruns show.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FARSIGHT_HEAP_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FARSIGHT_HEAP_CHECKED)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
constexpr size_t kMappedBlockSize = 256 * 1024;
// Past this the pages come as they are first written: a size the server
// names (a desktop of 65535 x 65535) must not take memory its pixels never
// fill. An 8K desktop of 0x00RRGGBB words still comes whole.
constexpr size_t kLargestPopulatedBlock = 256 * 1024 * 1024;

bool mappedBlock(size_t byteSize) { return kMapLargeBlocks && byteSize >= kMappedBlockSize; }

}  // namespace

APTR AllocVec(ULONG byteSize, ULONG requirements) {
    size_t total = sizeof(BlockHeader) + static_cast<size_t>(byteSize);
    void *raw = nullptr;
    if (mappedBlock(byteSize)) {
        const int populate = total <= kLargestPopulatedBlock ? MAP_POPULATE : 0;
        raw = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
        if (raw == MAP_FAILED) raw = nullptr;
    } else {
        raw = (requirements & MEMF_CLEAR) ? calloc(1, total) : malloc(total);
    }
    if (raw == nullptr) return nullptr;
    auto *header = static_cast<BlockHeader *>(raw);
    header->size = byteSize;
    return header + 1;
}

void FreeVec(APTR memoryBlock) {
    if (memoryBlock == nullptr) return;
    BlockHeader *header = static_cast<BlockHeader *>(memoryBlock) - 1;
    if (mappedBlock(header->size)) {
        munmap(header, sizeof(BlockHeader) + header->size);
        return;
    }
    free(header);
}

void InitSemaphore(SignalSemaphore *semaphore) {
    std::memset(semaphore, 0, sizeof *semaphore);
    semaphore->ss_Host = new std::recursive_mutex();
}

void ObtainSemaphore(SignalSemaphore *semaphore) { static_cast<std::recursive_mutex *>(semaphore->ss_Host)->lock(); }

void ReleaseSemaphore(SignalSemaphore *semaphore) { static_cast<std::recursive_mutex *>(semaphore->ss_Host)->unlock(); }

void Forbid() { forbidLock().lock(); }

void Permit() { forbidLock().unlock(); }

namespace {

struct ProvidedLibrary {
    const char *name;
    UWORD version;
    bool available;
    Library base;
};

ProvidedLibrary providedLibraries[] = {
    {"exec.library", 53, true, {}},        {"dos.library", 53, true, {}},
    {"intuition.library", 53, true, {}},   {"graphics.library", 54, true, {}},
    {"utility.library", 53, true, {}},     {"asl.library", 53, true, {}},
    {"icon.library", 53, true, {}},        {"workbench.library", 53, true, {}},
    {"locale.library", 53, true, {}},      {"cybergraphics.library", 43, true, {}},
    {"cgxvideo.library", 43, false, {}},   {"gadtools.library", 53, true, {}},
    {"keymap.library", 53, true, {}},      {"diskfont.library", 53, true, {}},
    {"bsdsocket.library", 4, true, {}},
};

ProvidedLibrary *findProvided(CONST_STRPTR name) {
    if (name == nullptr) return nullptr;
    for (auto &library : providedLibraries) {
        if (std::strcmp(library.name, name) == 0) return &library;
    }
    return nullptr;
}

}  // namespace

Library *OpenLibrary(CONST_STRPTR name, ULONG version) {
    ProvidedLibrary *provided = findProvided(name);
    if (provided == nullptr || version > provided->version) return nullptr;
    // Video layers are there where the host can show them (or a test says so).
    const bool hostProvides =
        std::strcmp(provided->name, "cgxvideo.library") == 0 && host().videoLayers != nullptr && host().videoLayers();
    if (!provided->available && !hostProvides) return nullptr;
    provided->base.lib_Node.ln_Type = NT_LIBRARY;
    provided->base.lib_Node.ln_Name = const_cast<char *>(provided->name);
    provided->base.lib_Version = provided->version;
    return &provided->base;
}

void CloseLibrary(Library *) {}

void SetLibraryAvailable(CONST_STRPTR name, bool available) {
    if (ProvidedLibrary *provided = findProvided(name)) provided->available = available;
}
