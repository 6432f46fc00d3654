// A server that sends updates faster than they are asked for, without end:
// the real program (headless host, in a window) reads and draws them as they
// come, and its memory stays where it was after the first few, however many
// follow; nothing of the stream piles up.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "rfb/encodings.h"
#include "support/farsight_process.h"
#include "support/rfb_bytes.h"

namespace {

constexpr ULONG kWidth = 512, kHeight = 384;
constexpr int kUpdates = 6000;  // 6000 x 768 KiB: 4.5 GiB

// Resident memory of a process in KiB, 0 when it cannot be read.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

bool sendAll(int socket, const std::vector<UBYTE> &bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t k = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        sent += static_cast<size_t>(k);
    }
    return true;
}

bool receiveSome(int socket, size_t n) {
    std::vector<UBYTE> buffer(n);
    size_t got = 0;
    while (got < n) {
        pollfd ready{socket, POLLIN, 0};
        if (poll(&ready, 1, 60000) != 1) return false;
        const ssize_t k = recv(socket, buffer.data() + got, n - got, 0);
        if (k <= 0) return false;
        got += static_cast<size_t>(k);
    }
    return true;
}

TEST(FloodingServer, MemoryStaysFlatWhileUpdatesPourIn) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);

    FarsightProcess viewer;
    ASSERT_TRUE(viewer.start({"127.0.0.1", "PORT=" + std::to_string(ntohs(address.sin_port)), "PASS=x", "WINDOW"},
                             // Under AddressSanitizer freed blocks wait in a quarantine of
                             // hundreds of megabytes, which would count as ours.
                             {"FARSIGHT_HOST=headless", "XDG_CONFIG_HOME=/nonexistent",
                              "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=0"}));
    pollfd incoming{listener, POLLIN, 0};
    ASSERT_EQ(poll(&incoming, 1, 60000), 1) << viewer.log();
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    ASSERT_GE(connection, 0);

    // The handshake of a server without security, then one full-screen raw
    // update after another, each a little different, never waiting for a request.
    ASSERT_TRUE(sendAll(connection, RfbBytes().append("RFB 003.008\n", 12).bytes));
    ASSERT_TRUE(receiveSome(connection, 12));
    ASSERT_TRUE(sendAll(connection, {1, 1}));
    ASSERT_TRUE(receiveSome(connection, 1));
    ASSERT_TRUE(sendAll(connection, RfbBytes().u32(0).bytes));
    ASSERT_TRUE(receiveSome(connection, 1));
    RfbBytes init;
    init.u16(kWidth).u16(kHeight).u8(32).u8(24).u8(0).u8(1).u16(255).u16(255).u16(255).u8(16).u8(8).u8(0);
    init.u8(0).u8(0).u8(0).u32(5).append("flood", 5);
    ASSERT_TRUE(sendAll(connection, init.bytes));

    // What the client sends is read and dropped on the side, so that its
    // requests never block it.
    std::thread drain([connection] {
        UBYTE unused[4096];
        while (recv(connection, unused, sizeof unused, 0) > 0) {
        }
    });
    RfbBytes update = RfbBytes().updateHeader(1).rectangle(0, 0, kWidth, kHeight, kEncodingRaw);
    const size_t pixelsAt = update.size();
    update.append(std::vector<UBYTE>(kWidth * kHeight * 4, 0));
    long settled = 0, highest = 0;
    bool sent = true;
    for (int i = 0; i < kUpdates && sent; ++i) {
        update.bytes[pixelsAt + (i % (kWidth * kHeight)) * 4] = static_cast<UBYTE>(i);
        sent = sendAll(connection, update.bytes);
        const long now = residentKiB(viewer.pid());
        if (i == 100) settled = now;
        if (i > 100 && now > highest) highest = now;
    }
    EXPECT_TRUE(sent) << viewer.log();
    shutdown(connection, SHUT_RDWR);
    drain.join();
    close(connection);
    viewer.waitForExit();

    ASSERT_GT(settled, 0);
    std::printf("resident memory after 100 updates %ld KiB, at most %ld KiB over %d\n", settled, highest, kUpdates);
    // Some slack for the allocator; a stream that piled up would take gigabytes.
    EXPECT_LE(highest, settled + 16 * 1024);
}

}  // namespace
