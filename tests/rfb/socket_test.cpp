/*
 * Runs the socket layer against real loopback sockets and checks what its calls return, store and
 * leave open. Most tests hand a byte script to a peer, let the connection under test read from it,
 * and compare the result with the bytes sent. Steps in a script wait for the client's read or for
 * a gate, which fixes the order of data, signals and close without timing guesses. The signal
 * tests share one global record that the installed dispatcher fills in, so it has to be reset
 * before each use. Later tests build their own listeners to check addresses, ports and error
 * numbers.
 */
#include "rfb/socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "platform/bsdsocket.h"
#include "platform/exec.h"
#include "platform/exec.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "support/scripted_server.h"

namespace {

// Values wrap at 256, so counting(300) runs from 0 to 255 and then from 0 to 43. Neighbouring
// bytes differ, which makes a lost or repeated byte visible in a comparison.
std::vector<UBYTE> counting(size_t n, UBYTE first = 0) {
    std::vector<UBYTE> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<UBYTE>(first + i);
    return bytes;
}

// The range is half open: 0 to 5 and 5 to 12 together give the twelve bytes once each. Both bounds
// must lie within the vector, as nothing checks them.
std::vector<UBYTE> slice(const std::vector<UBYTE> &bytes, size_t from, size_t to) {
    return std::vector<UBYTE>(bytes.begin() + from, bytes.begin() + to);
}

// The lowest free descriptor number: it moves when a call leaves one open.
int nextDescriptor() {
    // dup picks the lowest free number, and closing it at once frees it again. Two calls agree
    // only if whatever was opened between them was also closed; descriptor 0 must be open for this
    // to work.
    int probe = dup(0);
    close(probe);
    return probe;
}

struct ReadCase {
    const char *name;
    bool blocking;  // the FLAG reading mode
    bool closeAfterFirstPiece;
    ULONG n;
    LONG expected;
};
// The test framework finds this overload by argument type and prints the case's name in place of
// the raw bytes of the struct.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ReadExactlyTest : public ::testing::TestWithParam<ReadCase> {};

// The second piece is sent only once the client has read the first, so a
// reader that stops after one receive is caught.
TEST_P(ReadExactlyTest, GathersPiecesOrReportsTheClose) {
    const ReadCase &c = GetParam();
    const std::vector<UBYTE> message = counting(12, 0x40);
    Script script;
    // Five of the twelve bytes go out first. Depending on the case, the other seven follow or the
    // stream ends there, leaving the request for twelve unfilled.
    script.send(slice(message, 0, 5)).awaitClientRead();
    if (!c.closeAfterFirstPiece) script.send(slice(message, 5, 12));
    ScriptedConnection peer(script.close());
    ASSERT_TRUE(peer.connected());
    peer.context()->blockingReads = c.blocking;

    // The message holds 0x40 to 0x4B, so a byte the read never wrote stays 0xEE and cannot pass
    // for a received one.
    std::vector<UBYTE> buffer(12, 0xEE);
    EXPECT_EQ(readExactly(peer.context(), buffer.data(), c.n), c.expected);
    // Contents are compared only after a full read; for an early close just the returned status is
    // checked.
    if (c.expected == 12) {
        EXPECT_EQ(buffer, message);
    }
    EXPECT_EQ(peer.finish(), std::vector<UBYTE>{});
    EXPECT_EQ(peer.server().failure(), "");
}

// Both reading modes are crossed with both endings, so each mode has to join the pieces and also
// report the close.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReadExactlyTest,
    ::testing::Values(ReadCase{"ServingEventsTwoPieces", false, false, 12, 12},
                      ReadCase{"BlockingTwoPieces", true, false, 12, 12},
                      ReadCase{"ServingEventsClosedMidway", false, true, 12, kStatusDisconnected},
                      ReadCase{"BlockingClosedMidway", true, true, 12, kStatusDisconnected}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReadExactly, ReadsNothingWithoutTouchingTheSocket) {
    // The peer has closed: any receive would give 0.
    for (bool blocking : {false, true}) {
        ScriptedConnection peer(Script().close());
        ASSERT_TRUE(peer.connected());
        peer.context()->blockingReads = blocking;
        UBYTE byte = 0;
        EXPECT_EQ(readExactly(peer.context(), &byte, 0), kReadNothing);
        // Here the buffer has room for one byte but the message length is zero, so the length
        // alone decides that nothing is read.
        EXPECT_EQ(readAndSkip(peer.context(), &byte, 1, 0), kReadNothing);
    }
}

// The dispatcher a test installs, and what it saw.
struct DispatchRecord {
    int calls = 0;
    // Masks from successive calls are combined with OR, so a stray bit from any call stays visible
    // in the final comparison.
    ULONG signals = 0;
    LONG result = 1;
    Gate *release = nullptr;
};
// Global because the dispatcher is a plain function and ignores its first argument, leaving it no
// other way to reach the test's data.
DispatchRecord dispatched;

LONG recordDispatch(void *, ULONG signals) {
    ++dispatched.calls;
    dispatched.signals |= signals;
    // The gate opens only for a positive result. With zero or a quit status the remaining bytes
    // stay held back, so a read that wrongly went on could not complete with them.
    if (dispatched.result > 0 && dispatched.release != nullptr) dispatched.release->open();
    return dispatched.result;
}

struct SignalCase {
    const char *name;
    LONG dispatcherResult;
    LONG expected;
};
void PrintTo(const SignalCase &c, std::ostream *os) { *os << c.name; }

class SignalDuringReadTest : public ::testing::TestWithParam<SignalCase> {};

// The rest of the message is held back until the dispatcher has run, so the
// read can only complete if the signal was served in the middle of it.
TEST_P(SignalDuringReadTest, ServesTheSignalBeforeTheRest) {
    const SignalCase &c = GetParam();
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    // Taken on the test's own thread, since the script step has to signal the task that is doing
    // the read, wherever that step itself runs.
    Task *self = FindTask(nullptr);
    // mp_SigBit is a bit number, while Signal and the dispatcher work with masks: bit 5, for
    // example, becomes 0x20.
    const ULONG portSignal = 1UL << port->mp_SigBit;
    Gate release;
    // Without this reset the call count would carry over from the previous case, and so would the
    // pointer to that case's gate.
    dispatched = DispatchRecord{};
    dispatched.result = c.dispatcherResult;
    dispatched.release = &release;

    const std::vector<UBYTE> message = counting(12, 1);
    ScriptedConnection peer(Script()
                                .send(slice(message, 0, 5))
                                .awaitClientRead()
                                .run([=] { Signal(self, portSignal); })
                                .waitFor(release)
                                .send(slice(message, 5, 12))
                                .close());
    ASSERT_TRUE(peer.connected());
    // Setting the port and the dispatcher after connecting is early enough: the script raises the
    // signal only once the client has read, and the first read comes below.
    peer.context()->sharedPort = port;
    peer.context()->connectionHooks.dispatchEvents = recordDispatch;

    std::vector<UBYTE> buffer(12);
    EXPECT_EQ(readExactly(peer.context(), buffer.data(), 12), c.expected);
    // The signal must be served exactly once, and the mask handed over must hold the port's bit
    // and nothing else.
    EXPECT_EQ(dispatched.calls, 1);
    EXPECT_EQ(dispatched.signals, portSignal);
    if (c.expected == 12) {
        EXPECT_EQ(buffer, message);
    }
    // The script raises the port's signal bit, so the script is ended before the port is deleted.
    peer.finish();
    DeleteMsgPort(port);
}

// A positive result lets the read go on to all 12 bytes; the quit status and zero come back from
// readExactly unchanged.
INSTANTIATE_TEST_SUITE_P(Results, SignalDuringReadTest,
                         ::testing::Values(SignalCase{"GoesOn", 1, 12}, SignalCase{"QuitEndsTheRead", kStatusQuit, kStatusQuit},
                                           SignalCase{"DisconnectEndsTheRead", 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReadExactly, WithoutADispatcherASignalIsPassedOver) {
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    Task *self = FindTask(nullptr);
    const ULONG portSignal = 1UL << port->mp_SigBit;
    const std::vector<UBYTE> message = counting(8);
    ScriptedConnection peer(Script()
                                .send(slice(message, 0, 3))
                                .awaitClientRead()
                                .run([=] { Signal(self, portSignal); })
                                .send(slice(message, 3, 8))
                                .close());
    ASSERT_TRUE(peer.connected());
    peer.context()->sharedPort = port;
    std::vector<UBYTE> buffer(8);
    EXPECT_EQ(readExactly(peer.context(), buffer.data(), 8), 8);
    EXPECT_EQ(buffer, message);
    peer.finish();
    DeleteMsgPort(port);
}

TEST(ReadAndSkip, KeepsWhatFitsAndConsumesTheRest) {
    std::vector<UBYTE> bytes = counting(300);
    bytes.push_back(0xA5);  // the first byte after the text
    ScriptedConnection peer(bytes);
    ASSERT_TRUE(peer.connected());

    std::vector<UBYTE> buffer(128, 0xEE);
    // Of the 300 bytes, 127 are stored and 173 are read and dropped, yet the result counts all
    // 300.
    EXPECT_EQ(readAndSkip(peer.context(), buffer.data(), 127, 300), 300);
    EXPECT_EQ(slice(buffer, 0, 127), counting(127));
    // Byte 127 of the message is 0x7F, so a write one past the limit would replace the 0xEE here.
    EXPECT_EQ(buffer[127], 0xEE);
    UBYTE next = 0;
    EXPECT_EQ(readExactly(peer.context(), &next, 1), 1);
    // Proves that the skip ended exactly at the message's end. Stopping one byte short would give
    // 43, the last counted value, instead of 0xA5.
    EXPECT_EQ(next, 0xA5);
}

TEST(ReadAndSkip, PassesOnAnEndInTheSkippedPart) {
    ScriptedConnection peer(counting(200));
    ASSERT_TRUE(peer.connected());
    std::vector<UBYTE> buffer(127);
    // The first 127 bytes arrive in full and 73 of the 173 to be skipped follow before the stream
    // ends. The partial count is not returned.
    EXPECT_EQ(readAndSkip(peer.context(), buffer.data(), 127, 300), kStatusDisconnected);
}

TEST(CreateConnection, ConnectsToTheGivenPortAndKeepsTheHost) {
    ScriptedConnection peer(Script().close());
    ASSERT_TRUE(peer.connected());
    const SocketRecord *record = peer.context()->connection;
    EXPECT_STREQ(record->host, "127.0.0.1");
    EXPECT_EQ(record->port, peer.server().port());
    EXPECT_EQ(record->addressLength, 16u);
    // The stored address has the family in its second byte, then the port with the high byte
    // first, then the four address bytes. Port 5900 would appear as 0x17, 0x0C. The eight bytes
    // left out of the list are zero.
    const UBYTE expectedAddress[16] = {0, AF_INET, static_cast<UBYTE>(record->port >> 8),
                                       static_cast<UBYTE>(record->port & 0xFF), 127, 0, 0, 1};
    EXPECT_EQ(std::vector<UBYTE>(record->address, record->address + 16),
              std::vector<UBYTE>(expectedAddress, expectedAddress + 16));
}

// The connection asks for a receive buffer that holds a large part of an
// update: as much as the system allows, up to 4 MiB (Linux reports twice what
// it keeps for its own bookkeeping).
TEST(CreateConnection, AsksForALargeReceiveBuffer) {
    ScriptedConnection peer(Script().close());
    ASSERT_TRUE(peer.connected());
    long allowed = 0;
    // If the file cannot be opened, the value stays 0 and the test is skipped.
    std::ifstream("/proc/sys/net/core/rmem_max") >> allowed;
    if (allowed <= 0) GTEST_SKIP() << "the system says nothing of its largest receive buffer";
    int size = 0;
    socklen_t length = sizeof size;
    ASSERT_EQ(getsockopt(peer.context()->connection->descriptor, SOL_SOCKET, SO_RCVBUF, &size, &length), 0);
    // With a limit of 212992 the size must reach at least that; with a limit of 8 MiB, 4 MiB is
    // enough.
    EXPECT_GE(size, std::min<long>(allowed, 4L * 1024 * 1024));
}

TEST(CreateConnection, WithoutAPortConnectsToPort80) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    int reuse = 1;
    // Allows the bind even while connections from an earlier run still linger on the port.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(80);
    // Binding port 80 often needs privileges, and another server may already hold it, so failure
    // here skips the test.
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
        // Saved first because close may change errno before the message is built.
        const int failure = errno;
        close(listener);
        GTEST_SKIP() << "cannot listen on 127.0.0.1:80 to receive the connection: " << strerror(failure);
    }
    const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>("127.0.0.1")}, {TAG_DONE, 0}};
    // The system completes the connection from the listen queue, so this call can return although
    // accept runs later on the same thread.
    SocketRecord *record = createConnection(tags);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->port, 80);
    EXPECT_EQ(record->address[2], 0);
    EXPECT_EQ(record->address[3], 80);
    // The connection that arrived is the one the record holds.
    int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    sockaddr_in ours = {}, theirs = {};
    socklen_t length = sizeof ours;
    getsockname(record->descriptor, reinterpret_cast<sockaddr *>(&ours), &length);
    length = sizeof theirs;
    getpeername(accepted, reinterpret_cast<sockaddr *>(&theirs), &length);
    // The client's own port, chosen by the system, identifies the connection: both ends must name
    // the same one.
    EXPECT_EQ(ours.sin_port, theirs.sin_port);
    close(accepted);
    closeConnection(record);
    close(listener);
}

TEST(CreateConnection, FailsWithoutLeavingASocket) {
    // A port nobody listens on: one the kernel just gave out and took back.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding with port 0 lets the system choose a free port, and getsockname then tells which one
    // it was.
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length), 0);
    close(probe);
    // The port tag takes host byte order, whereas the socket address holds network order.
    const uintptr_t unusedPort = ntohs(address.sin_port);

    // The over-long label (64 characters) under the reserved domain fails in
    // the resolver itself, so not even a name server is asked.
    static const char unresolvable[] = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.invalid";
    struct Case {
        const char *host;
        // Each case fails differently: the name does not resolve, the connection is refused, or
        // the host is empty.
        uintptr_t port;
    } cases[] = {{unresolvable, 5900}, {"127.0.0.1", unusedPort}, {"", 5900}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        const int before = nextDescriptor();
        const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>(c.host)}, {SOCKTAG_PORT, c.port}, {TAG_DONE, 0}};
        EXPECT_EQ(createConnection(tags), nullptr);
        // An equal number means the failed attempt closed whatever it had opened.
        EXPECT_EQ(nextDescriptor(), before);
    }
    // Closing a null record must do nothing, so callers can pass on a failed connection's result.
    closeConnection(nullptr);
}

TEST(SocketLayer, ANullArgumentStopsWithTheAssertionText) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, which matters when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UBYTE byte = 0;
    SocketRecord record = {};
    // A zeroed record would name descriptor 0, which is usually open; -1 names none.
    record.descriptor = -1;
    EXPECT_DEATH((void)createConnection(nullptr), "socket:[0-9]+: failed assertion `Tags!=NULL'");
    EXPECT_DEATH((void)selectWithTags(nullptr), "socket:[0-9]+: failed assertion `Tags!=NULL'");
    EXPECT_DEATH((void)sendBytes(nullptr, &byte, 1), "socket:[0-9]+: failed assertion `Socket!=NULL'");
    EXPECT_DEATH((void)receiveBytes(&record, nullptr, 1), "socket:[0-9]+: failed assertion `Buffer!=NULL'");
}

}  // namespace

// Ctrl-C while a message is half-read ends the read, with the interrupted call
// left for the connection's close to see, instead of waiting on for the rest.
TEST(ReadExactly, ABreakDuringTheWaitEndsTheRead) {
    struct sigaction previous = {};
    // Only reads the current SIGINT action, before the break handler replaces it, so that it can
    // be put back below.
    sigaction(SIGINT, nullptr, &previous);
    InstallBreakHandler();
    Gate readReturned;
    ScriptedConnection peer(Script()
                                .send(counting(3))
                                .awaitClientRead()
                                .run([] { kill(getpid(), SIGINT); })
                                .waitFor(readReturned)
                                .close());
    ASSERT_TRUE(peer.connected());
    std::vector<UBYTE> buffer(8);
    const LONG result = readExactly(peer.context(), buffer.data(), 8);
    // Fetched straight after the read, before ending the peer can make calls that overwrite it.
    const LONG errorNumber = Errno();
    readReturned.open();
    peer.finish();
    sigaction(SIGINT, &previous, nullptr);
    // Clears the pending break bit, which would otherwise end a wait in a later test.
    SetSignal(0, SIGBREAKF_CTRL_C);
    EXPECT_EQ(result, kStatusNetworkError);
    EXPECT_EQ(errorNumber, EINTR);
}

namespace {

// A listener of the family on its loopback address (or a local socket's
// path), accepting one connection; stopped with its descriptor.
struct Listener {
    // Stays or becomes -1 when any step of the setup fails; tests look at this before using the
    // listener.
    int descriptor = -1;
    // In host byte order; remains 0 for a local socket.
    UWORD port = 0;
    explicit Listener(int family, const std::string &path = "") {
        descriptor = socket(family, SOCK_STREAM, 0);
        if (descriptor < 0) return;
        // This type is large enough and suitably aligned for the address of each family handled
        // below.
        sockaddr_storage address = {};
        socklen_t length = 0;
        if (family == AF_INET6) {
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&address);
            in6->sin6_family = AF_INET6;
            in6->sin6_addr = in6addr_loopback;
            length = sizeof *in6;
        } else if (family == AF_INET) {
            auto *in = reinterpret_cast<sockaddr_in *>(&address);
            in->sin_family = AF_INET;
            in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *in;
        } else {
            auto *un = reinterpret_cast<sockaddr_un *>(&address);
            un->sun_family = AF_UNIX;
            std::snprintf(un->sun_path, sizeof un->sun_path, "%s", path.c_str());
            length = sizeof *un;
        }
        if (bind(descriptor, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(descriptor, 1) != 0) {
            close(descriptor);
            // Marks the descriptor as gone, so the destructor does not close the same number
            // twice.
            descriptor = -1;
            return;
        }
        // The address was bound with port 0, so the port actually given has to be read back. The
        // length is set to the full storage again because getsockname takes it as the space
        // available.
        length = sizeof address;
        getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length);
        if (family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
        if (family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
    }
    ~Listener() {
        // This closes the socket but leaves a local socket's path in the file system, so the test
        // removes that itself.
        if (descriptor >= 0) close(descriptor);
    }
    // Whether the connection came here.
    bool accepted() {
        const int connection = accept4(descriptor, nullptr, nullptr, SOCK_NONBLOCK);
        if (connection < 0) return false;
        close(connection);
        return true;
    }
};

}  // namespace

// Either family, and a local socket: each is reached, and the peer is
// written back as the user writes it.
TEST(CreateConnection, ReachesIPv6AndLocalSockets) {
    Listener six(AF_INET6);
    if (six.descriptor < 0) GTEST_SKIP() << "no IPv6 loopback here";
    SocketRecord *record = connectToHost("::1", six.port);
    ASSERT_NE(record, nullptr) << strerror(errno);
    EXPECT_TRUE(six.accepted());
    EXPECT_EQ(record->address[1], AF_INET6);
    // The brackets keep the colons of the address apart from the one before the port.
    EXPECT_EQ(std::string(record->peerText), "[::1]:" + std::to_string(six.port));
    closeConnection(record);

    const std::string path = std::string(testing::TempDir()) + "farsight-socket-" + std::to_string(getpid());
    // bind refuses a path that already exists, so a leftover from an earlier process with the same
    // number is removed first.
    unlink(path.c_str());
    {
        Listener local(AF_UNIX, path);
        ASSERT_GE(local.descriptor, 0);
        // A port is passed here too, but the expected peer text is the path alone.
        record = connectToHost(path.c_str(), 5900);
        ASSERT_NE(record, nullptr) << strerror(errno);
        EXPECT_TRUE(local.accepted());
        EXPECT_EQ(std::string(record->peerText), path);
        closeConnection(record);
    }
    // Gone: the reason is the system's, not a wrong name.
    unlink(path.c_str());
    const int before = nextDescriptor();
    EXPECT_EQ(connectToHost(path.c_str(), 5900), nullptr);
    EXPECT_EQ(Errno(), ENOENT);
    // The 201 characters do not fit in a local socket address. The call must report that and not
    // connect to a shortened path.
    EXPECT_EQ(connectToHost((std::string("/") + std::string(200, 'p')).c_str(), 5900), nullptr);
    EXPECT_EQ(Errno(), ENAMETOOLONG);
    // One comparison covers both failed attempts, as a descriptor left by either would shift the
    // number.
    EXPECT_EQ(nextDescriptor(), before);
}
