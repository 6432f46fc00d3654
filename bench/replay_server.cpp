/*
 * Plays the server side of one recorded RFB session to a single client on the loopback interface
 * and times how fast the client takes it in. start() opens the listening socket and launches a
 * thread that accepts one connection, goes through the handshake, sends the recording piece by
 * piece as the client asks for updates, then drains and closes. The thread alone writes the
 * result, without a lock, so it may be read only through finish(), which joins the thread first.
 * Failures along the way end in giveUp(), which records the reason and kills the watched client.
 */
#include "replay_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/byte_order.h"
#include "rfb/pixel_format.h"

namespace {

using Clock = std::chrono::steady_clock;

// A client that says nothing for this long has stopped working.
constexpr int kPatienceMs = 60000;

// Types are numbered separately for each direction: 0 from the client is SetPixelFormat, 0 from
// the server is FramebufferUpdate.
enum : uint8_t { kSetPixelFormat = 0, kSetEncodings = 2, kUpdateRequest = 3, kKeyEvent = 4, kPointerEvent = 5,
                 kCutText = 6, kSetScale = 8 };
enum : uint8_t { kServerUpdate = 0 };
constexpr uint8_t kSecurityVnc = 2;

// send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
// by the client into a false return; without it SIGPIPE could end the whole benchmark process.
bool sendAll(int connection, const uint8_t *bytes, size_t length) {
    while (length > 0) {
        const ssize_t sent = send(connection, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

// What the client has sent and the server has not taken yet.
class ClientBytes {
public:
    explicit ClientBytes(int connection) : connection_(connection) {}

    // Makes sure n bytes are waiting; false when the client closed or went quiet.
    bool need(size_t n) {
        while (bytes_.size() - taken_ < n) {
            pollfd polled = {connection_, POLLIN, 0};
            // The patience applies to each wait, so every arrival of data starts it afresh.
            const int ready = poll(&polled, 1, kPatienceMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            uint8_t chunk[4096];
            const ssize_t got = recv(connection_, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            // Taken bytes are dropped only when more must be read, which keeps skip() to a mere
            // addition.
            if (taken_ > 0) {
                bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(taken_));
                taken_ = 0;
            }
            bytes_.insert(bytes_.end(), chunk, chunk + got);
        }
        return true;
    }
    // The pointer holds only until the next need(), which may move or reallocate the buffer.
    const uint8_t *peek() const { return bytes_.data() + taken_; }
    // Call only after need() has granted at least n bytes: were taken_ to pass the buffer's size,
    // the unsigned subtraction in need() would wrap.
    void skip(size_t n) { taken_ += n; }

private:
    int connection_;
    std::vector<uint8_t> bytes_;
    size_t taken_ = 0;
};

// Takes the next client message; true with *request set when it was a
// FramebufferUpdateRequest.
bool takeMessage(ClientBytes &in, bool *request) {
    if (!in.need(1)) return false;
    size_t length = 0;
    switch (in.peek()[0]) {
    case kSetPixelFormat: length = 20; break;
    case kSetEncodings:
        if (!in.need(4)) return false;
        // A 4-byte header with the count at offset 2, then 4 bytes per encoding: 3 encodings make
        // 4 + 12 = 16 bytes.
        length = 4 + 4 * size_t{loadBigEndian16(in.peek() + 2)};
        break;
    case kUpdateRequest: length = 10; break;
    case kKeyEvent: length = 8; break;
    case kPointerEvent: length = 6; break;
    case kCutText:
        if (!in.need(8)) return false;
        // The text length stands at offset 4 of an 8-byte header: 5 characters make 13 bytes.
        length = 8 + size_t{loadBigEndian32(in.peek() + 4)};
        break;
    case kSetScale: length = 4; break;
    default: return false;  // nothing a replay can follow
    }
    *request = in.peek()[0] == kUpdateRequest;
    if (!in.need(length)) return false;
    in.skip(length);
    return true;
}

}  // namespace

// The thread uses this object and the listener, so it must end before either goes.
ReplayServer::~ReplayServer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
}

bool ReplayServer::start() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname() below reads back which.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return false;
    port_ = ntohs(address.sin_port);
    // Started last: the port is already known, and a client connecting before accept4() waits in
    // the listen queue.
    thread_ = std::thread([this] { serve(); });
    return true;
}

ReplayResult ReplayServer::finish() {
    if (thread_.joinable()) thread_.join();
    return result_;
}

void ReplayServer::giveUp(const std::string &problem) {
    result_.problem = problem;
    const pid_t client = client_.load();
    // Killing the client ends the caller's wait for it, which comes before finish(). The test
    // matters, since kill() with 0 or -1 would signal a whole group of processes.
    if (client > 0) kill(client, SIGKILL);
}

void ReplayServer::serve() {
    pollfd polled = {listener_, POLLIN, 0};
    if (poll(&polled, 1, kPatienceMs) != 1) return giveUp("no client connected");
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return giveUp("accept failed");
    const int on = 1;
    // Without this, small writes could be held back for an acknowledgement and the delay would
    // count as the client's time.
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!handshake(connection)) {
        close(connection);
        return giveUp("the handshake failed");
    }
    const bool replayed = replay(connection);
    // Closing only the sending side lets the client read to the end; whatever
    // it still sends is taken, so that no reset reaches it first.
    shutdown(connection, SHUT_WR);
    ClientBytes rest(connection);
    while (rest.need(1)) rest.skip(1);
    close(connection);
    if (!replayed) return giveUp("the client stopped before the last update");
    result_.complete = true;
}

bool ReplayServer::handshake(int connection) {
    // This buffer is lost on return. A client that waits its turn sends nothing after ClientInit
    // until it has ServerInit, the last thing sent here, so no later message is caught in it.
    ClientBytes in(connection);
    const char version[] = "RFB 003.008\n";
    if (!sendAll(connection, reinterpret_cast<const uint8_t *>(version), 12) || !in.need(12)) return false;
    in.skip(12);
    const uint8_t types[] = {1, kSecurityVnc};
    if (!sendAll(connection, types, sizeof types) || !in.need(1) || in.peek()[0] != kSecurityVnc) return false;
    in.skip(1);
    uint8_t challenge[16];
    for (int i = 0; i < 16; ++i) challenge[i] = static_cast<uint8_t>(i * 37 + 11);
    // The response is taken but not compared, so any password will do.
    if (!sendAll(connection, challenge, sizeof challenge) || !in.need(16)) return false;
    in.skip(16);
    const uint8_t accepted[4] = {0, 0, 0, 0};
    if (!sendAll(connection, accepted, sizeof accepted) || !in.need(1)) return false;  // then ClientInit
    in.skip(1);

    const char name[] = "replay";
    // 24 fixed bytes and the name without its terminating zero: 24 + 7 - 1 = 30.
    uint8_t init[24 + sizeof name - 1] = {};
    storeBigEndian16(init, recording_.width);
    storeBigEndian16(init + 2, recording_.height);
    serialisePixelFormat(recording_.format, init + 4);
    storeBigEndian32(init + 20, sizeof name - 1);
    std::copy(name, name + sizeof name - 1, init + 24);
    return sendAll(connection, init, sizeof init);
}

// Each update request releases one stretch of the recording; other client messages are read and
// left unanswered.
bool ReplayServer::replay(int connection) {
    const recording::Recording &r = recording_;
    const size_t messages = r.messageStarts.size();
    ClientBytes in(connection);
    size_t next = 0;
    bool closingSent = false;
    Clock::time_point firstSent;
    for (;;) {
        bool request = false;
        if (!takeMessage(in, &request)) return false;
        if (!request) continue;
        if (next == messages) {
            // The request after the last update says the client has read it,
            // not that it is done with it: a client may ask again before it
            // draws. An empty update, answered in turn, shows that everything
            // before it is finished.
            if (!closingSent) {
                const uint8_t empty[4] = {kServerUpdate, 0, 0, 0};
                if (!sendAll(connection, empty, sizeof empty)) return false;
                closingSent = true;
                continue;
            }
            result_.updateSeconds = std::chrono::duration<double>(Clock::now() - firstSent).count();
            return true;
        }
        if (next == 0) firstSent = Clock::now();
        // Up to and with the next update; what follows the last one goes with it.
        size_t end = next;
        while (end < messages && r.stream[r.messageStarts[end]] != kServerUpdate) ++end;
        // With messages other, update, other, update, other, the first request sends the first
        // two. The second finds no update after the fourth message, so it sends the remaining
        // three; the last one would otherwise wait for another request.
        end = end < messages ? end + 1 : messages;
        bool moreUpdates = false;
        for (size_t i = end; i < messages; ++i) moreUpdates = moreUpdates || r.stream[r.messageStarts[i]] == kServerUpdate;
        if (!moreUpdates) end = messages;
        // Messages lie back to back in the stream, so one send covers them all. end is greater
        // than next here, so end - 1 is a valid index.
        const size_t from = r.messageStarts[next];
        const size_t to = r.messageEnd(end - 1);
        if (!sendAll(connection, r.stream.data() + from, to - from)) return false;
        next = end;
    }
}
