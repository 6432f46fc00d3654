#include "support/scripted_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "config/options.h"
#include "rfb/socket.h"
#include "base/resources.h"
#include "shell/server_dispatch.h"

Gate::Gate() : descriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Gate::~Gate() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void Gate::open() {
    uint64_t one = 1;
    ssize_t written = write(descriptor_, &one, sizeof one);
    (void)written;
}

Script &Script::send(const std::vector<UBYTE> &bytes) {
    ScriptStep step{ScriptStep::kSend};
    step.bytes = bytes;
    steps_.push_back(std::move(step));
    return *this;
}

Script &Script::send(const std::string &text) { return send(std::vector<UBYTE>(text.begin(), text.end())); }

Script &Script::expect(size_t n) {
    ScriptStep step{ScriptStep::kExpect};
    step.count = n;
    steps_.push_back(std::move(step));
    return *this;
}

Script &Script::awaitClientRead() {
    steps_.push_back(ScriptStep{ScriptStep::kAwaitClientRead});
    return *this;
}

Script &Script::waitFor(Gate &gate) {
    ScriptStep step{ScriptStep::kWaitFor};
    step.gate = &gate;
    steps_.push_back(std::move(step));
    return *this;
}

Script &Script::run(std::function<void()> action) {
    ScriptStep step{ScriptStep::kRun};
    step.action = std::move(action);
    steps_.push_back(std::move(step));
    return *this;
}

Script &Script::close() {
    steps_.push_back(ScriptStep{ScriptStep::kClose});
    return *this;
}

Script &Script::abort() {
    steps_.push_back(ScriptStep{ScriptStep::kAbort});
    return *this;
}

ScriptedServer::ScriptedServer(Script script) : steps_(script.steps()) {
    if (pipe2(stop_, O_CLOEXEC) != 0) {
        failure_ = "no stop pipe";
        return;
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 1) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        failure_ = std::string("cannot listen: ") + std::strerror(errno);
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
    if (stop_[1] >= 0) {
        char byte = 0;
        ssize_t written = write(stop_[1], &byte, 1);
        (void)written;
    }
    if (thread_.joinable()) thread_.join();
    if (connection_ >= 0) ::close(connection_);
    if (listener_ >= 0) ::close(listener_);
    for (int descriptor : stop_) {
        if (descriptor >= 0) ::close(descriptor);
    }
}

void ScriptedServer::clientConnected(int descriptor) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        clientDescriptor_ = descriptor;
    }
    clientKnown_.open();
}

std::vector<UBYTE> ScriptedServer::received() {
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
}

std::vector<UBYTE> ScriptedServer::receivedSoFar() {
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
}

std::string ScriptedServer::failure() {
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> hold(mutex_);
    return failure_;
}

void ScriptedServer::fail(const std::string &what) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (failure_.empty()) failure_ = what;
}

// One wait on the connection, the stop pipe and an optional extra descriptor;
// whatever the client sent meanwhile is recorded. A timeout of -1 waits for
// one of them.
bool ScriptedServer::pump(int extraDescriptor, int timeoutMs) {
    pollfd polled[3] = {{stop_[0], POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
    if (!clientClosed_) polled[1].fd = connection_;
    polled[2].fd = extraDescriptor;
    int ready = poll(polled, 3, timeoutMs);
    if (ready < 0 && errno != EINTR) {
        fail(std::string("poll: ") + std::strerror(errno));
        return false;
    }
    if (ready <= 0) return true;
    if (polled[0].revents != 0) return false;
    if (polled[1].revents != 0) {
        UBYTE buffer[4096];
        ssize_t got = recv(connection_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            std::lock_guard<std::mutex> hold(mutex_);
            received_.insert(received_.end(), buffer, buffer + got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            clientClosed_ = true;
        }
    }
    return true;
}

void ScriptedServer::serve() {
    pollfd waiting[2] = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    while (poll(waiting, 2, -1) < 0 && errno == EINTR) {
    }
    if (waiting[0].revents != 0) return;
    connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection_ < 0) {
        fail(std::string("accept: ") + std::strerror(errno));
        return;
    }

    auto extraReady = [](int descriptor) {
        pollfd one = {descriptor, POLLIN, 0};
        return poll(&one, 1, 0) > 0;
    };
    size_t expected = 0;
    for (size_t index = 0; index < steps_.size(); ++index) {
        const ScriptStep &step = steps_[index];
        const std::string where = "step " + std::to_string(index) + ": ";
        switch (step.kind) {
        case ScriptStep::kSend: {
            size_t sent = 0;
            while (sent < step.bytes.size()) {
                ssize_t k = ::send(connection_, step.bytes.data() + sent, step.bytes.size() - sent,
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
                if (k > 0) {
                    sent += static_cast<size_t>(k);
                    continue;
                }
                if (k < 0 && (errno == EAGAIN || errno == EINTR)) {
                    // The client is not reading yet: keep recording and try again
                    // once it has made room.
                    pollfd room[2] = {{stop_[0], POLLIN, 0},
                                      {connection_, static_cast<short>(POLLOUT | (clientClosed_ ? 0 : POLLIN)), 0}};
                    if (poll(room, 2, -1) < 0 && errno != EINTR) {
                        fail(where + "poll: " + std::strerror(errno));
                        return;
                    }
                    if (room[0].revents != 0) return;
                    if ((room[1].revents & POLLIN) != 0 && !pump(-1, 0)) return;
                    continue;
                }
                fail(where + "send: " + std::strerror(errno));
                return;
            }
            break;
        }
        case ScriptStep::kExpect: {
            expected += step.count;
            for (;;) {
                {
                    std::lock_guard<std::mutex> hold(mutex_);
                    if (received_.size() >= expected) break;
                }
                if (clientClosed_) {
                    fail(where + "the client closed before sending " + std::to_string(expected) + " bytes");
                    return;
                }
                if (!pump(-1, -1)) return;
            }
            break;
        }
        case ScriptStep::kAwaitClientRead: {
            while (!extraReady(clientKnown_.descriptor())) {
                if (!pump(clientKnown_.descriptor(), -1)) return;
            }
            int client;
            {
                std::lock_guard<std::mutex> hold(mutex_);
                client = clientDescriptor_;
            }
            // Nothing announces that a peer has read; look until all we sent has
            // left our queue and none of it waits in the client's.
            for (;;) {
                int unsent = 0, unread = 0;
                if (ioctl(connection_, SIOCOUTQ, &unsent) != 0) unsent = 0;
                if (ioctl(client, FIONREAD, &unread) != 0) {
                    fail(where + "the client's descriptor is gone");
                    return;
                }
                if (unsent == 0 && unread == 0) break;
                if (!pump(-1, 1)) return;
            }
            break;
        }
        case ScriptStep::kWaitFor:
            while (!extraReady(step.gate->descriptor())) {
                if (clientClosed_) {
                    fail(where + "the client closed while the gate was shut");
                    return;
                }
                if (!pump(step.gate->descriptor(), -1)) return;
            }
            break;
        case ScriptStep::kRun:
            step.action();
            break;
        case ScriptStep::kClose:
            index = steps_.size();
            break;
        case ScriptStep::kAbort:
            ::close(connection_);
            connection_ = -1;
            return;
        }
    }
    shutdown(connection_, SHUT_WR);
    while (!clientClosed_) {
        if (!pump(-1, -1)) return;
    }
}

std::unique_ptr<ClientContext> makeClientContext() {
    auto context = std::make_unique<ClientContext>();
    setOptionDefaults(context->host, &context->port, context->password, &context->viewer, &context->protocol);
    context->clipboardSignal = -1;
    context->updateHooks = {resizeOnDesktopSize, nullptr, context.get()};
    attachDisplay(context.get());
    return context;
}

ScriptedConnection::ScriptedConnection(Script script) : server_(std::move(script)), context_(makeClientContext()) {
    if (server_.port() == 0) return;
    copyString(context_->host, "127.0.0.1", sizeof context_->host);
    context_->port = server_.port();
    const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>(context_->host)},
                            {SOCKTAG_PORT, context_->port},
                            {TAG_DONE, 0}};
    context_->connection = createConnection(tags);
    if (context_->connection != nullptr) server_.clientConnected(context_->connection->descriptor);
}

ScriptedConnection::ScriptedConnection(const std::vector<UBYTE> &bytes)
    : ScriptedConnection(Script().send(bytes).close()) {}

ScriptedConnection::~ScriptedConnection() { finish(); }

bool ScriptedConnection::connected() const { return context_->connection != nullptr; }

std::vector<UBYTE> ScriptedConnection::finish() {
    if (context_->connection != nullptr) {
        closeConnection(context_->connection);
        context_->connection = nullptr;
    }
    return server_.received();
}
