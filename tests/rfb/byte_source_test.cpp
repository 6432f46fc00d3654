// The byte source: one check, then reads from memory; memory, trickled memory
// and the connection's read-ahead buffer behave alike.
#include "rfb/byte_source.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <vector>

#include "platform/exec.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "support/scripted_server.h"

namespace {

std::vector<UBYTE> counting(size_t n, UBYTE first = 0) {
    std::vector<UBYTE> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<UBYTE>(first + i);
    return bytes;
}

// Waits until n bytes from the peer wait unread on the client's socket, so
// that one receive can take them all.
void awaitArrival(ClientContext *context, size_t n) {
    std::vector<UBYTE> probe(n);
    const int descriptor = context->connection->descriptor;
    while (recv(descriptor, probe.data(), n, MSG_PEEK | MSG_DONTWAIT) < static_cast<ssize_t>(n)) {
        pollfd ready{descriptor, POLLIN, 0};
        poll(&ready, 1, 10);
    }
}

}  // namespace

TEST(MemorySource, TakesIntegersInWireOrder) {
    std::vector<UBYTE> bytes = {0x12,                    // u8
                                0x34, 0x56,              // u16
                                0x01, 0x02, 0x03, 0x04,  // u32
                                0xAA};                   // one byte left
    MemorySource memory;
    openMemorySource(&memory, bytes.data(), static_cast<ULONG>(bytes.size()));
    ByteSource *in = &memory.source;
    ASSERT_EQ(ensureBytes(in, 7), kStatusOk);
    EXPECT_EQ(takeU8(in), 0x12);
    EXPECT_EQ(takeU16(in), 0x3456u);
    EXPECT_EQ(takeU32(in), 0x01020304u);
    EXPECT_EQ(memoryLeft(&memory), 1u);
    EXPECT_EQ(ensureBytes(in, 2), kStatusDisconnected);  // only one is left: the input has ended
    EXPECT_EQ(ensureBytes(in, 1), kStatusOk);
}

TEST(MemorySource, TrickledPiecesStillSatisfyEveryCheck) {
    std::vector<UBYTE> bytes = counting(100);
    for (ULONG piece : {1u, 3u, 7u}) {
        SCOPED_TRACE(piece);
        MemorySource memory;
        openMemorySource(&memory, bytes.data(), static_cast<ULONG>(bytes.size()), piece);
        ByteSource *in = &memory.source;
        EXPECT_LE(bytesAvailable(in), piece);
        ASSERT_EQ(ensureBytes(in, 10), kStatusOk);
        EXPECT_GE(bytesAvailable(in), 10u);
        std::vector<UBYTE> got(90);
        ASSERT_EQ(readBytes(in, got.data(), 5), kStatusOk);
        ASSERT_EQ(skipBytes(in, 5), kStatusOk);
        ASSERT_EQ(readBytes(in, got.data(), 90), kStatusOk);
        EXPECT_EQ(got, std::vector<UBYTE>(bytes.begin() + 10, bytes.end()));
        EXPECT_EQ(readBytes(in, got.data(), 1), kStatusDisconnected);
    }
}

TEST(MemorySource, ReadsOfNothingSucceedAtTheEnd) {
    MemorySource memory;
    openMemorySource(&memory, nullptr, 0);
    EXPECT_EQ(readBytes(&memory.source, nullptr, 0), kStatusOk);
    EXPECT_EQ(skipBytes(&memory.source, 0), kStatusOk);
    EXPECT_EQ(skipBytes(&memory.source, 1), kStatusDisconnected);
}

TEST(FailingSource, EveryRefillGivesItsStatus) {
    ByteSource source;
    openFailingSource(&source, kStatusNetworkError);
    UBYTE byte = 0;
    EXPECT_EQ(readBytes(&source, &byte, 1), kStatusNetworkError);
    EXPECT_EQ(readBytes(&source, &byte, 0), kStatusOk);
}

TEST(ServerInput, AContextOfItsOwnReadsFromMemoryWithoutASocket) {
    std::unique_ptr<ClientContext> context = makeClientContext();
    EXPECT_EQ(bufferedServerBytes(context.get()), 0u);
    UBYTE byte = 0;
    EXPECT_EQ(readExactly(context.get(), &byte, 1), kStatusNetworkError);  // no connection, no input

    std::vector<UBYTE> bytes = counting(300, 1);
    MemorySource memory;
    openMemorySource(&memory, bytes.data(), static_cast<ULONG>(bytes.size()));
    context->input = &memory.source;
    EXPECT_EQ(bufferedServerBytes(context.get()), 300u);
    std::vector<UBYTE> text(127);
    EXPECT_EQ(readAndSkip(context.get(), text.data(), 127, 299), 299);
    EXPECT_EQ(text[126], 127);
    EXPECT_EQ(readExactly(context.get(), &byte, 1), 1);
    EXPECT_EQ(byte, 44);  // the 300th byte
    EXPECT_EQ(readExactly(context.get(), &byte, 1), kStatusDisconnected);
}

// Many small reads of what arrived in one piece are served from the buffer:
// the whole piece is there after the first read.
TEST(SocketReader, OneReceiveServesManySmallReads) {
    const std::vector<UBYTE> message = counting(4000, 7);
    for (bool blocking : {false, true}) {
        SCOPED_TRACE(blocking);
        Gate done;
        ScriptedConnection peer(Script().send(message).waitFor(done).close());
        ASSERT_TRUE(peer.connected());
        peer.context()->blockingReads = blocking;
        awaitArrival(peer.context(), message.size());
        UBYTE first[12];
        ASSERT_EQ(readExactly(peer.context(), first, sizeof first), 12);
        EXPECT_EQ(bufferedServerBytes(peer.context()), 4000u - 12u);
        std::vector<UBYTE> rest(4000 - 12);
        for (size_t i = 0; i < rest.size(); i += 4) ASSERT_EQ(readExactly(peer.context(), &rest[i], 4), 4);
        EXPECT_EQ(rest, std::vector<UBYTE>(message.begin() + 12, message.end()));
        EXPECT_EQ(bufferedServerBytes(peer.context()), 0u);
        done.open();
        peer.finish();
    }
}

// A message that sits whole in the buffer is not waited for: the socket has
// nothing more to say, and the wait must not sleep on it.
TEST(SocketReader, TheWaitDoesNotBlockWhileBytesAreBuffered) {
    Gate done;
    ScriptedConnection peer(Script().send(counting(24)).waitFor(done).close());
    ASSERT_TRUE(peer.connected());
    awaitArrival(peer.context(), 24);
    UBYTE first[1];
    ASSERT_EQ(readExactly(peer.context(), first, 1), 1);
    ASSERT_EQ(bufferedServerBytes(peer.context()), 23u);
    ULONG signals = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(waitForSocketOrSignals(peer.context(), &signals), kSocketReadable);
    EXPECT_EQ(signals, 0u);
    UBYTE rest[23];
    EXPECT_EQ(readExactly(peer.context(), rest, sizeof rest), 23);
    EXPECT_EQ(rest[22], 23);
    done.open();
    peer.finish();
}

// GUI signals still come first when bytes are buffered.
TEST(SocketReader, SignalsArriveThoughBytesAreBuffered) {
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    const ULONG portSignal = 1UL << port->mp_SigBit;
    Gate done;
    ScriptedConnection peer(Script().send(counting(24)).waitFor(done).close());
    ASSERT_TRUE(peer.connected());
    peer.context()->sharedPort = port;
    awaitArrival(peer.context(), 24);
    UBYTE first[2];
    ASSERT_EQ(readExactly(peer.context(), first, 2), 2);
    ASSERT_EQ(bufferedServerBytes(peer.context()), 22u);
    Signal(FindTask(nullptr), portSignal);
    ULONG signals = 0;
    EXPECT_EQ(waitForSocketOrSignals(peer.context(), &signals), kSignalsArrived);
    EXPECT_EQ(signals, portSignal);
    EXPECT_EQ(waitForSocketOrSignals(peer.context(), &signals), kSocketReadable);
    done.open();
    peer.finish();
    DeleteMsgPort(port);
}

// A read far larger than the buffer goes through it in pieces or straight
// into the caller's buffer, and ends exactly where it should.
TEST(SocketReader, ALargeReadThenSmallOnes) {
    std::vector<UBYTE> message = counting(300000, 3);
    ScriptedConnection peer(message);
    ASSERT_TRUE(peer.connected());
    UBYTE head[5];
    ASSERT_EQ(readExactly(peer.context(), head, 5), 5);
    std::vector<UBYTE> big(299990);
    ASSERT_EQ(readExactly(peer.context(), big.data(), static_cast<ULONG>(big.size())), 299990);
    UBYTE tail[5];
    ASSERT_EQ(readExactly(peer.context(), tail, 5), 5);
    EXPECT_EQ(std::vector<UBYTE>(big.begin(), big.begin() + 3), std::vector<UBYTE>(message.begin() + 5, message.begin() + 8));
    EXPECT_EQ(big.back(), message[299994]);
    EXPECT_EQ(tail[4], message.back());
    EXPECT_EQ(readExactly(peer.context(), tail, 1), kStatusDisconnected);
}
