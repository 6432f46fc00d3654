#include "rfb/socket.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>

#include "platform/bsdsocket.h"
#include "platform/exec.h"
#include "rfb/status.h"
#include "shell/client_context.h"
#include "shell/resources.h"

// A null record or buffer here is a bug in the caller, not a condition to
// report: stop with the runtime's own assertion text so it is found at once.
#define SOCKET_REQUIRE(condition, text)                                                    \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", "socket", __LINE__, text); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

namespace {

Library *SocketBase = nullptr;

// gethostbyname() hands out one static entry; resolve one host at a time.
SignalSemaphore &resolverSemaphore() {
    static SignalSemaphore *semaphore = [] {
        static SignalSemaphore created;
        InitSemaphore(&created);
        return &created;
    }();
    return *semaphore;
}

// The sets the program passes are whole fd_sets, so the wait covers all of
// them; a descriptor beyond them could neither be waited on nor be marked.
constexpr LONG kDescriptorLimit = FD_SETSIZE;

// Byte positions in the record's socket address.
constexpr size_t kFamilyByte = 1;
constexpr size_t kPortBytes = 2;
constexpr size_t kAddressBytes = 4;
constexpr ULONG kIPv4Length = 4;

// Results are LONG; a length beyond that range still reports success.
LONG successOf(ULONG n) { return n <= 0x7FFFFFFFUL ? static_cast<LONG>(n) : 0x7FFFFFFF; }

bool resolve(SocketRecord *record) {
    bool resolved = false;
    ObtainSemaphore(&resolverSemaphore());
    const hostent *entry = gethostbyname(record->host);
    if (entry != nullptr && entry->h_addrtype == AF_INET && entry->h_length == static_cast<int>(kIPv4Length) &&
        entry->h_addr_list != nullptr && entry->h_addr_list[0] != nullptr) {
        std::memset(record->address, 0, sizeof record->address);
        record->address[kFamilyByte] = static_cast<UBYTE>(entry->h_addrtype);
        record->address[kPortBytes] = static_cast<UBYTE>(record->port >> 8);
        record->address[kPortBytes + 1] = static_cast<UBYTE>(record->port & 0xFF);
        std::memcpy(record->address + kAddressBytes, entry->h_addr_list[0], kIPv4Length);
        record->addressLength = sizeof record->address;
        resolved = true;
    }
    ReleaseSemaphore(&resolverSemaphore());
    return resolved;
}

// The stack's own address layout, as this host's connect() wants it.
sockaddr_in hostAddressOf(const SocketRecord *record) {
    sockaddr_in address = {};
    address.sin_family = record->address[kFamilyByte];
    std::memcpy(&address.sin_port, record->address + kPortBytes, sizeof address.sin_port);
    std::memcpy(&address.sin_addr, record->address + kAddressBytes, sizeof address.sin_addr);
    return address;
}

// A stream of small reads must not pay for a wait each: while nothing asks
// for the GUI, bytes that are already there are taken at once. The host's
// events are still pumped by a real wait at least this often.
constexpr long long kServeEventsEveryMs = 5;

long long monotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

long long lastWaitMs = 0;

bool guiWantsService(const ClientContext *context) {
    const ULONG pending = SetSignal(0, 0) & (guiSignalMask(context) | SIGBREAKF_CTRL_C);
    return pending != 0 || monotonicMs() - lastWaitMs >= kServeEventsEveryMs;
}

}  // namespace

LONG waitForSocketOrSignals(ClientContext *context, ULONG *signals) {
    *signals = guiSignalMask(context);
    clearDescriptorSet(&context->readSet, sizeof context->readSet);
    FD_SET(context->connection->descriptor, &context->readSet);
    const TagItem tags[] = {{SELTAG_READSET, reinterpret_cast<uintptr_t>(&context->readSet)},
                            {SELTAG_SIGNALS, reinterpret_cast<uintptr_t>(signals)},
                            {TAG_DONE, 0}};
    const LONG ready = selectWithTags(tags);
    lastWaitMs = monotonicMs();
    if (ready < 0) return ready;
    return (*signals == 0 && ready != 0) ? kSocketReadable : kSignalsArrived;
}

namespace {

LONG readServingEvents(ClientContext *context, UBYTE *buffer, ULONG n) {
    ULONG got = 0;
    for (;;) {
        if (!guiWantsService(context)) {
            const ssize_t k = recv(context->connection->descriptor, buffer + got, n - got, MSG_DONTWAIT);
            if (k > 0) {
                got += static_cast<ULONG>(k);
                if (got >= n) return successOf(n);
                continue;
            }
            if (k == 0) return kStatusDisconnected;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kStatusNetworkError;
        }
        ULONG mask = 0;
        const LONG kind = waitForSocketOrSignals(context, &mask);
        if (kind == kSocketReadable) {
            const LONG k = receiveBytes(context->connection, buffer + got, n - got);
            if (k <= 0) return k;
            got += static_cast<ULONG>(k);
            if (got >= n) return successOf(n);
            continue;
        }
        // A break (Ctrl-C) ends the read, so that the session ends and the
        // interrupted call is seen when the connection closes; any other failed
        // wait is served like a wake-up, and the dispatcher usually finds nothing.
        if (kind < 0 && Errno() == EINTR) return kind;
        if (context->dispatchEvents != nullptr) {
            const LONG k = context->dispatchEvents(context, mask);
            if (k <= 0) return k;
        }
    }
}

LONG readBlocking(ClientContext *context, UBYTE *buffer, ULONG n) {
    ULONG got = 0;
    while (got < n) {
        const LONG k = receiveBytes(context->connection, buffer + got, n - got);
        if (k <= 0) return k;
        got += static_cast<ULONG>(k);
    }
    return successOf(n);
}

}  // namespace

bool openSocketLibrary() {
    resolverSemaphore();
    SocketBase = OpenLibrary("bsdsocket.library", 4);
    return SocketBase != nullptr;
}

void closeSocketLibrary() {
    if (SocketBase != nullptr) CloseLibrary(SocketBase);
    SocketBase = nullptr;
}

SocketRecord *createConnection(const TagItem *Tags) {
    SOCKET_REQUIRE(Tags != nullptr, "Tags!=NULL");
    const char *host = reinterpret_cast<const char *>(GetTagData(SOCKTAG_HOST, 0, Tags));
    if (host == nullptr) host = "";
    const ULONG port = static_cast<ULONG>(GetTagData(SOCKTAG_PORT, 80, Tags));

    auto *record = static_cast<SocketRecord *>(allocClear(sizeof(SocketRecord)));
    if (record == nullptr) return nullptr;
    record->descriptor = -1;
    const ULONG hostSize = stringLength(host) + 1;
    record->host = static_cast<char *>(allocClear(hostSize));
    if (record->host == nullptr) {
        closeConnection(record);
        return nullptr;
    }
    copyString(record->host, host, hostSize);
    record->port = static_cast<UWORD>(port & 0xFFFF);

    if (!resolve(record)) {
        closeConnection(record);
        return nullptr;
    }
    record->descriptor = socket(AF_INET, SOCK_STREAM, 0);
    if (record->descriptor < 0 || record->descriptor >= kDescriptorLimit) {
        closeConnection(record);
        return nullptr;
    }
    const sockaddr_in address = hostAddressOf(record);
    if (connect(record->descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        closeConnection(record);
        return nullptr;
    }
    return record;
}

void closeConnection(SocketRecord *connection) {
    if (connection == nullptr) return;
    if (connection->descriptor >= 0) CloseSocket(connection->descriptor);
    freeMemory(connection->host);
    freeMemory(connection);
}

LONG selectWithTags(const TagItem *Tags) {
    SOCKET_REQUIRE(Tags != nullptr, "Tags!=NULL");
    auto *readSet = reinterpret_cast<fd_set *>(GetTagData(SELTAG_READSET, 0, Tags));
    auto *writeSet = reinterpret_cast<fd_set *>(GetTagData(SELTAG_WRITESET, 0, Tags));
    auto *exceptSet = reinterpret_cast<fd_set *>(GetTagData(SELTAG_EXCEPTSET, 0, Tags));
    const TagItem *seconds = FindTagItem(SELTAG_SECONDS, Tags);
    const TagItem *micros = FindTagItem(SELTAG_MICROS, Tags);
    ULONG noSignals = 0;
    auto *signals = reinterpret_cast<ULONG *>(GetTagData(SELTAG_SIGNALS, 0, Tags));
    if (signals == nullptr) signals = &noSignals;

    timeval timeout = {};
    timeval *timed = nullptr;
    if (seconds != nullptr || micros != nullptr) {
        timeout.tv_sec = seconds != nullptr ? static_cast<ULONG>(seconds->ti_Data) : 0;
        timeout.tv_usec = micros != nullptr ? static_cast<ULONG>(micros->ti_Data) : 0;
        timed = &timeout;
    }
    return WaitSelect(kDescriptorLimit, readSet, writeSet, exceptSet, timed, signals);
}

LONG sendBytes(SocketRecord *Socket, const void *Buffer, ULONG length) {
    SOCKET_REQUIRE(Socket != nullptr, "Socket!=NULL");
    SOCKET_REQUIRE(Buffer != nullptr, "Buffer!=NULL");
    // A peer that went away is an error result, as the stack gives it, never a signal that ends us.
    return static_cast<LONG>(send(Socket->descriptor, Buffer, length, MSG_NOSIGNAL));
}

LONG receiveBytes(SocketRecord *Socket, void *Buffer, ULONG length) {
    SOCKET_REQUIRE(Socket != nullptr, "Socket!=NULL");
    SOCKET_REQUIRE(Buffer != nullptr, "Buffer!=NULL");
    if (length > 0x7FFFFFFFUL) length = 0x7FFFFFFFUL;
    return static_cast<LONG>(recv(Socket->descriptor, Buffer, length, 0));
}

LONG readExactly(ClientContext *context, void *buffer, ULONG n) {
    if (n == 0) return kReadNothing;
    auto *bytes = static_cast<UBYTE *>(buffer);
    if (context->viewer.blockingReads) return readBlocking(context, bytes, n);
    return readServingEvents(context, bytes, n);
}

LONG readAndSkip(ClientContext *context, void *buffer, ULONG maximum, ULONG n) {
    if (n == 0) return kReadNothing;
    const ULONG kept = maximum < n ? maximum : n;
    LONG result = readExactly(context, buffer, kept);
    if (result <= 0) return result;
    // What does not fit is read and dropped a chunk at a time, never past n.
    UBYTE scratch[512];
    for (ULONG consumed = kept; consumed < n;) {
        const ULONG piece = n - consumed < sizeof scratch ? n - consumed : static_cast<ULONG>(sizeof scratch);
        result = readExactly(context, scratch, piece);
        if (result <= 0) return result;
        consumed += piece;
    }
    return successOf(n);
}

void clearDescriptorSet(void *set, ULONG bytes) {
    if (set != nullptr) std::memset(set, 0, bytes);
}
