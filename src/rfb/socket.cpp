#include "rfb/socket.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

#include "platform/bsdsocket.h"
#include "platform/exec.h"
#include "platform/timer.h"
#include "platform/tls.h"
#include "base/status.h"
#include "rfb/connection_context.h"
#include "base/resources.h"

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

// The sets the program passes are whole fd_sets, so the wait covers all of
// them; a descriptor beyond them could neither be waited on nor be marked.
constexpr LONG kDescriptorLimit = FD_SETSIZE;

// Results are LONG; a length beyond that range still reports success.
LONG successOf(ULONG n) { return n <= 0x7FFFFFFFUL ? static_cast<LONG>(n) : 0x7FFFFFFF; }

// A stream of small reads must not pay for a wait each: while nothing asks
// for the GUI, bytes that are already there are taken at once. The host's
// events are still pumped by a real wait at least this often.
constexpr long long kServeEventsEveryMs = 5;

bool guiWantsService(const ConnectionContext *context) {
    const ULONG pending = SetSignal(0, 0) & (guiSignalMask(context) | SIGBREAKF_CTRL_C);
    return pending != 0 || monotonicMs() - context->lastWaitMs >= kServeEventsEveryMs;
}

LONG statusOfTlsReceive(LONG result) {
    return result == kTlsClosed ? kStatusDisconnected : kStatusNetworkError;
}

}  // namespace

namespace {

// The one real wait: for the socket (when there is one) and the GUI's signals.
// immediate: only look, do not block (the host's events are still pumped).
LONG waitOnce(ConnectionContext *context, ULONG *signals, bool immediate) {
    *signals = guiSignalMask(context);
    clearDescriptorSet(&context->readSet, sizeof context->readSet);
    const bool connected = context->connection != nullptr && context->connection->descriptor >= 0;
    if (connected) FD_SET(context->connection->descriptor, &context->readSet);
    const bool listening = context->listener != nullptr && context->listener->descriptor >= 0;
    if (listening) FD_SET(context->listener->descriptor, &context->readSet);
    const bool timed = immediate || context->wakeAtMs != 0;
    long long leftMs = 0;
    if (!immediate && context->wakeAtMs != 0) leftMs = std::max(context->wakeAtMs - monotonicMs(), 0LL);
    const TagItem tags[] = {{SELTAG_READSET, reinterpret_cast<uintptr_t>(&context->readSet)},
                            {SELTAG_SIGNALS, reinterpret_cast<uintptr_t>(signals)},
                            {timed ? SELTAG_SECONDS : TAG_IGNORE, static_cast<uintptr_t>(leftMs / 1000)},
                            {timed ? SELTAG_MICROS : TAG_IGNORE, static_cast<uintptr_t>(leftMs % 1000 * 1000)},
                            {TAG_DONE, 0}};
    const LONG ready = selectWithTags(tags);
    context->lastWaitMs = monotonicMs();
    if (ready < 0) return ready;
    if (listening && FD_ISSET(context->listener->descriptor, &context->readSet)) {
        turnAwayCaller(context->listener);
        // The socket was not what woke us: the wait is served as an empty wake-up.
        if (!connected || !FD_ISSET(context->connection->descriptor, &context->readSet)) return kSignalsArrived;
    }
    if (immediate) return *signals == 0 ? kSocketReadable : kSignalsArrived;
    return (*signals == 0 && ready != 0) ? kSocketReadable : kSignalsArrived;
}

// Receives at least need and at most room bytes into buffer (*got says how
// many arrived, also when it fails). Bytes that are already there are taken
// without a wait while the GUI is not due; otherwise one wait covers the
// socket and the GUI, and GUI signals are served before the socket is read.
LONG receiveServingEvents(ConnectionContext *context, UBYTE *buffer, ULONG need, ULONG room, ULONG *got) {
    const LONG descriptor = context->connection->descriptor;
    TlsSession *const tls = context->connection->tls;
    for (;;) {
        if (!guiWantsService(context)) {
            if (tls != nullptr) {
                const LONG k = tlsReceive(tls, buffer + *got, room - *got);
                if (k > 0) {
                    *got += static_cast<ULONG>(k);
                    if (*got >= need) return kStatusOk;
                    continue;
                }
                if (k != kTlsWantRead) return statusOfTlsReceive(k);
            } else {
                const ssize_t k = recv(descriptor, buffer + *got, room - *got, MSG_DONTWAIT);
                if (k > 0) {
                    *got += static_cast<ULONG>(k);
                    if (*got >= need) return kStatusOk;
                    continue;
                }
                if (k == 0) return kStatusDisconnected;
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kStatusNetworkError;
            }
        }
        if (context->beforeWait.call != nullptr) context->beforeWait.call(context->beforeWait.owner);
        ULONG mask = 0;
        // Bytes the TLS session has already decrypted would never make the
        // socket readable: the wait only looks at the GUI then.
        const bool decrypted = tls != nullptr && tlsPending(tls) > 0;
        const LONG kind = waitOnce(context, &mask, decrypted);
        if (kind == kSocketReadable) {
            if (tls != nullptr) {
                const LONG k = tlsReceive(tls, buffer + *got, room - *got);
                if (k == kTlsWantRead) continue;  // part of a record: wait for the rest
                if (k <= 0) return statusOfTlsReceive(k);
                *got += static_cast<ULONG>(k);
                if (*got >= need) return kStatusOk;
                continue;
            }
            const LONG k = receiveBytes(context->connection, buffer + *got, room - *got);
            if (k <= 0) return k;
            *got += static_cast<ULONG>(k);
            if (*got >= need) return kStatusOk;
            continue;
        }
        // A break (Ctrl-C) ends the read, so that the session ends and the
        // interrupted call is seen when the connection closes; any other failed
        // wait is served like a wake-up, and the dispatcher usually finds nothing.
        if (kind < 0 && Errno() == EINTR) return kind;
        const LONG k = dispatchWaitEvents(context, mask);
        if (k <= 0) return k;
    }
}

// The FLAG way: plain blocking receives, the GUI waits.
LONG receiveBlocking(ConnectionContext *context, UBYTE *buffer, ULONG need, ULONG room, ULONG *got) {
    while (*got < need) {
        const LONG k = receiveBytes(context->connection, buffer + *got, room - *got);
        if (k <= 0) return k;
        *got += static_cast<ULONG>(k);
    }
    return kStatusOk;
}

LONG receive(ConnectionContext *context, UBYTE *buffer, ULONG need, ULONG room, ULONG *got) {
    *got = 0;
    if (context->blockingReads) return receiveBlocking(context, buffer, need, room, got);
    return receiveServingEvents(context, buffer, need, room, got);
}

// One receive of whatever is waiting (up to the buffer's room) behind the
// bytes not yet read, repeated only while fewer than wanted are there.
LONG refillFromSocket(ByteSource *source, ULONG wanted) {
    auto *reader = static_cast<SocketReader *>(source->owner);
    if (wanted > kReadAheadSize) return kStatusCorruptedData;  // no reader asks for that much
    const ULONG have = bytesAvailable(source);
    if (source->next != reader->buffer) {
        std::memmove(reader->buffer, source->next, have);
        source->next = reader->buffer;
        source->end = reader->buffer + have;
    }
    ULONG got = 0;
    const LONG status = receive(reader->context, reader->buffer + have, wanted - have, kReadAheadSize - have, &got);
    source->end += got;
    return status;
}

LONG readDirectFromSocket(ByteSource *source, UBYTE *buffer, ULONG n) {
    auto *reader = static_cast<SocketReader *>(source->owner);
    ULONG got = 0;
    return receive(reader->context, buffer, n, n, &got);
}

}  // namespace

ByteSource *serverInput(ConnectionContext *context) {
    if (context->input != nullptr) return context->input;
    SocketRecord *connection = context->connection;
    if (connection == nullptr) {
        static ByteSource closed;
        openFailingSource(&closed, kStatusNetworkError);
        return &closed;
    }
    SocketReader *reader = &connection->reader;
    if (reader->source.refill == nullptr) {
        reader->source.next = reader->source.end = reader->buffer;
        reader->source.refill = refillFromSocket;
        reader->source.readDirect = readDirectFromSocket;
        reader->source.owner = reader;
    }
    reader->context = context;
    return &reader->source;
}

ULONG bufferedServerBytes(const ConnectionContext *context) {
    if (context->input != nullptr) return bytesAvailable(context->input);
    const SocketRecord *connection = context->connection;
    if (connection == nullptr) return 0;
    const ULONG decrypted = connection->tls != nullptr ? tlsPending(connection->tls) : 0;
    if (connection->reader.source.refill == nullptr) return decrypted;
    return bytesAvailable(&connection->reader.source) + decrypted;
}

LONG awaitReadableSocket(ConnectionContext *context) {
    for (;;) {
        ULONG mask = 0;
        const LONG kind = waitOnce(context, &mask, false);
        if (kind == kSocketReadable) return kStatusOk;
        if (kind < 0 && Errno() == EINTR) return kind;
        const LONG k = dispatchWaitEvents(context, mask);
        if (k <= 0) return k;
    }
}

LONG waitForSocketOrSignals(ConnectionContext *context, ULONG *signals) {
    if (bufferedServerBytes(context) > 0) {
        // The next message may be whole in the buffer, and the socket would not
        // say so: only the GUI can make this wait anything but immediate.
        *signals = 0;
        if (!guiWantsService(context)) return kSocketReadable;
        return waitOnce(context, signals, true);
    }
    return waitOnce(context, signals, false);
}

long long waitClockMs() { return monotonicMs(); }

bool openSocketLibrary() {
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
    const ULONG port = static_cast<ULONG>(GetTagData(SOCKTAG_PORT, 80, Tags));
    return connectToHost(host != nullptr ? host : "", static_cast<UWORD>(port & 0xFFFF));
}

void closeConnection(SocketRecord *connection) {
    if (connection == nullptr) return;
    tlsClose(connection->tls);
    if (connection->descriptor >= 0) CloseSocket(connection->descriptor);
    freeMemory(connection->host);
    freeMemory(connection);
}

namespace {

// A blocking receive through the TLS session, whose socket does not block:
// what a plain recv() gives, 0 when the server closed, -1 on an error.
LONG receiveDecrypted(SocketRecord *connection, void *buffer, ULONG length) {
    for (;;) {
        const LONG k = tlsReceive(connection->tls, buffer, length);
        if (k != kTlsWantRead) return k > 0 ? k : (k == kTlsClosed ? 0 : -1);
        pollfd entry = {connection->descriptor, POLLIN, 0};
        if (poll(&entry, 1, -1) < 0) return -1;
    }
}

}  // namespace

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
    if (Socket->tls != nullptr) return tlsSend(Socket->tls, Buffer, length);
    // A peer that went away is an error result, as the stack gives it, never a signal that ends us.
    return static_cast<LONG>(send(Socket->descriptor, Buffer, length, MSG_NOSIGNAL));
}

LONG receiveBytes(SocketRecord *Socket, void *Buffer, ULONG length) {
    SOCKET_REQUIRE(Socket != nullptr, "Socket!=NULL");
    SOCKET_REQUIRE(Buffer != nullptr, "Buffer!=NULL");
    if (length > 0x7FFFFFFFUL) length = 0x7FFFFFFFUL;
    if (Socket->tls != nullptr) return receiveDecrypted(Socket, Buffer, length);
    return static_cast<LONG>(recv(Socket->descriptor, Buffer, length, 0));
}

LONG readExactly(ConnectionContext *context, void *buffer, ULONG n) {
    if (n == 0) return kReadNothing;
    const LONG status = readBytes(serverInput(context), buffer, n);
    return status > 0 ? successOf(n) : status;
}

LONG readAndSkip(ConnectionContext *context, void *buffer, ULONG maximum, ULONG n) {
    if (n == 0) return kReadNothing;
    const ULONG kept = maximum < n ? maximum : n;
    ByteSource *input = serverInput(context);
    LONG status = readBytes(input, buffer, kept);
    // What does not fit is stepped over, never past n.
    if (status > 0) status = skipBytes(input, n - kept);
    return status > 0 ? successOf(n) : status;
}

void clearDescriptorSet(void *set, ULONG bytes) {
    if (set != nullptr) std::memset(set, 0, bytes);
}
