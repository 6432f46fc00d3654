// record_updates: records what an RFB server sends, for replay by the decoder
// tests and the decoding benchmark.
//
//     record_updates [--host 127.0.0.1] --port N [--password TEXT]
//                    [--encoding NAME] [--depth D] [--zlib L] [--jpeg Q]
//                    [--updates N] [--delay MS] [--all-encodings] OUTPUT
//
// It connects, negotiates as the viewer does, asks for the pixel format of
// DEPTH (0 the server's own; 3, 6, 8, 16 or 32), announces the viewer's
// encoding list with NAME preferred (Tight, ZRle, ZLibRaw, ZLibHex, Hextile,
// CoRRE, RRE, Raw; ZLIB and JPEG levels as the options give them) but without
// the other rectangle encodings unless --all-encodings is given, asks for a
// full update and then N incremental ones (default 4), DELAY milliseconds
// apart (default 300). Whoever runs it changes the screen meanwhile. Every
// message is decoded as it arrives, so the recording ends where a message
// ends and the framebuffer it leaves can be checked on replay.
//
// OUTPUT (gzip-compressed when its name ends in ".gz"), all integers
// big-endian:
//
//     offset  size  field
//     0       8     magic "FSUPDATE"
//     8       2     version, 1
//     10      2     framebuffer width
//     12      2     framebuffer height
//     14      16    the pixel format in use, as in SetPixelFormat
//     30      2     number of encodings announced (n)
//     32      4n    the encodings announced, in order (signed)
//     32+4n   ...   every byte the server sent after ServerInit, to the end
//
// Beside it, OUTPUT without ".gz" and ".rec" plus ".check": a text file with
// the number of server messages, the offset of each in the recorded bytes,
// and the checksum of the final framebuffer (recording_file.h).
//
// Exit status 0 when the recording was written, 1 otherwise.

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "decode/framebuffer.h"
#include "decode/update_request.h"
#include "decode/zlib_streams.h"
#include "platform/byte_order.h"
#include "recording_file.h"
#include "render/colour_table.h"
#include "rfb/pixel_format.h"
#include "render/render.h"
#include "rfb/client_messages.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "shell/server_dispatch.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/resources.h"

namespace {

// A server that says nothing for this long has stopped answering.
constexpr int kSilenceMs = 30000;

struct Arguments {
    std::string host = "127.0.0.1";
    ULONG port = 0;
    std::string password;
    std::string encoding = "Tight";
    ULONG depth = 0;
    int zlib = -1;
    int jpeg = -1;
    ULONG updates = 4;
    ULONG delayMs = 300;
    bool allEncodings = false;
    std::string output;
};

bool parseNumber(const char *text, long low, long high, long *value) {
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

bool parseArguments(int argc, char **argv, Arguments *arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key.rfind("--", 0) != 0) {
            if (!arguments->output.empty()) return false;
            arguments->output = key;
            continue;
        }
        if (key == "--all-encodings") {
            arguments->allEncodings = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char *value = argv[++i];
        long number = 0;
        if (key == "--host") {
            arguments->host = value;
        } else if (key == "--password") {
            arguments->password = value;
        } else if (key == "--encoding") {
            arguments->encoding = value;
        } else if (key == "--port" && parseNumber(value, 1, 65535, &number)) {
            arguments->port = static_cast<ULONG>(number);
        } else if (key == "--depth" && parseNumber(value, 0, 32, &number)) {
            arguments->depth = static_cast<ULONG>(number);
        } else if (key == "--zlib" && parseNumber(value, 0, 9, &number)) {
            arguments->zlib = static_cast<int>(number);
        } else if (key == "--jpeg" && parseNumber(value, 0, 9, &number)) {
            arguments->jpeg = static_cast<int>(number);
        } else if (key == "--updates" && parseNumber(value, 0, 1000, &number)) {
            arguments->updates = static_cast<ULONG>(number);
        } else if (key == "--delay" && parseNumber(value, 0, 60000, &number)) {
            arguments->delayMs = static_cast<ULONG>(number);
        } else {
            return false;
        }
    }
    return arguments->port != 0 && !arguments->output.empty();
}

// Sits between the server and the client context: forwards both ways through
// a socket pair and keeps every byte the server sent. Whatever it has handed
// on and the client has not read yet is still in the pair, so at any moment
// the client's position in the recorded bytes is known exactly.
class Relay {
public:
    Relay(int server, int near) : server_(server), near_(near) {}
    ~Relay() { stop(); }

    bool start() {
        if (pipe(stop_) != 0) return false;
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void stop() {
        if (thread_.joinable()) {
            char byte = 0;
            if (write(stop_[1], &byte, 1) != 1) std::perror("record_updates: relay stop");
            thread_.join();
        }
        for (int &descriptor : stop_) {
            if (descriptor >= 0) close(descriptor);
            descriptor = -1;
        }
    }

    // How many of the recorded bytes the client behind far has read.
    size_t consumed(int far) {
        std::lock_guard<std::mutex> hold(mutex_);
        int queued = 0;
        if (ioctl(far, FIONREAD, &queued) != 0) queued = 0;
        return forwarded_ - static_cast<size_t>(queued);
    }

    std::vector<UBYTE> received() {
        std::lock_guard<std::mutex> hold(mutex_);
        return received_;
    }

private:
    void run() {
        std::vector<UBYTE> pending;
        bool serverOpen = true;
        for (;;) {
            pollfd polled[3] = {{stop_[0], POLLIN, 0},
                                {serverOpen && pending.empty() ? server_ : -1, POLLIN, 0},
                                {near_, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0}};
            if (poll(polled, 3, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (polled[0].revents != 0) return;
            UBYTE buffer[65536];
            if (polled[1].revents != 0) {
                const ssize_t got = recv(server_, buffer, sizeof buffer, 0);
                if (got > 0) {
                    std::lock_guard<std::mutex> hold(mutex_);
                    received_.insert(received_.end(), buffer, buffer + got);
                    pending.insert(pending.end(), buffer, buffer + got);
                } else {
                    serverOpen = false;
                    if (pending.empty()) shutdown(near_, SHUT_WR);
                }
            }
            if ((polled[2].revents & POLLOUT) != 0 && !pending.empty()) {
                std::lock_guard<std::mutex> hold(mutex_);
                const ssize_t sent = send(near_, pending.data(), pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (sent > 0) {
                    forwarded_ += static_cast<size_t>(sent);
                    pending.erase(pending.begin(), pending.begin() + sent);
                    if (pending.empty() && !serverOpen) shutdown(near_, SHUT_WR);
                }
            }
            if ((polled[2].revents & (POLLIN | POLLHUP)) != 0) {
                const ssize_t got = recv(near_, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got == 0) return;
                if (got > 0 && send(server_, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) != got) return;
            }
        }
    }

    int server_;
    int near_;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::vector<UBYTE> received_;
    size_t forwarded_ = 0;
    std::thread thread_;
};

LONG awaitUpdate(ClientContext *context, Relay &relay, std::vector<size_t> &starts) {
    LONG status = kStatusOk;
    while (status > 0 && context->updateOutstanding != kNoUpdateOutstanding) {
        // The connection reads ahead: the next message may already be in
        // its buffer, with nothing more to come on the socket.
        const ULONG buffered = bufferedServerBytes(context);
        pollfd socket = {context->connection->descriptor, POLLIN, 0};
        if (buffered == 0 && poll(&socket, 1, kSilenceMs) != 1) return kStatusNetworkError;
        starts.push_back(relay.consumed(context->connection->descriptor) - buffered);
        status = dispatchServerMessage(context);
    }
    return status;
}

LONG request(ClientContext *context, Relay &relay, std::vector<size_t> &starts, bool incremental) {
    context->updateOutstanding = incremental ? kIncrementalOutstanding : kFullOutstanding;
    const LONG status = sendUpdateRequest(context, incremental);
    return status > 0 ? awaitUpdate(context, relay, starts) : status;
}

bool preferredIndex(const std::string &name, ULONG *index) {
    for (size_t i = 0; i < kEncodingTable.size(); ++i) {
        if (compareStrings(name.c_str(), kEncodingTable[i].name) == 0) {
            *index = static_cast<ULONG>(i);
            return true;
        }
    }
    return false;
}

// Servers pick among all the encodings a client offers as they see fit (flat
// areas in Tight whenever it is offered, say), so a recording meant for one
// decoder offers that one alone, with CopyRect and the pseudo-encodings.
void keepOnlyPreferred(EncodingList *list) {
    ULONG kept = 0;
    for (ULONG i = 0; i < list->count; ++i) {
        bool other = false;
        for (const EncodingEntry &entry : kEncodingTable) other = other || (i > 0 && list->numbers[i] == entry.number);
        // A recording is a plain stream of updates, replayed by a server that
        // answers nothing but update requests: the extensions that make the
        // client answer or wait for the server (fences, streamed updates, the
        // screen layout, the extended clipboard, key places, the desktop's
        // name) are left out, as the servers then send nothing of them.
        const LONG number = list->numbers[i];
        other = other || number == kEncodingFence || number == kEncodingContinuousUpdates ||
                number == kEncodingExtendedDesktopSize || number == kEncodingExtendedClipboard ||
                number == kEncodingQemuExtendedKeyEvent || number == kEncodingDesktopName;
        if (!other) list->numbers[kept++] = number;
    }
    list->count = kept;
}

LONG sendEncodings(ClientContext *context, const EncodingList &list) {
    UBYTE message[4 + 4 * kMaxEncodings] = {kClientSetEncodings};
    storeBigEndian16(message + 2, static_cast<uint16_t>(list.count));
    for (ULONG i = 0; i < list.count; ++i) storeBigEndian32(message + 4 + 4 * i, static_cast<ULONG>(list.numbers[i]));
    return sendBytes(context->connection, message, 4 + 4 * list.count);
}

int fail(const char *what, LONG status) {
    const CONST_STRPTR message = statusMessage(status);
    std::fprintf(stderr, "record_updates: %s: %s (%ld)\n", what, message != nullptr ? message : "failed",
                 static_cast<long>(status));
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    Arguments arguments;
    if (!parseArguments(argc, argv, &arguments)) {
        std::fputs("usage: record_updates [--host H] --port N [--password P] [--encoding NAME] [--depth D]\n"
                   "                      [--zlib L] [--jpeg Q] [--updates N] [--delay MS] [--all-encodings] OUTPUT\n",
                   stderr);
        return 1;
    }

    auto context = std::make_unique<ClientContext>();
    setOptionDefaults(context->host, &context->port, context->password, &context->viewer, &context->protocol);
    context->clipboardSignal = -1;
    context->updateHooks = {resizeOnDesktopSize, nullptr, context.get()};
    attachDisplay(context.get());
    context->viewer.noClipboard = 1;  // cut text from the server stays out of our clipboard
    if (!preferredIndex(arguments.encoding, &context->protocol.encoderId)) {
        std::fprintf(stderr, "record_updates: unknown encoding %s\n", arguments.encoding.c_str());
        return 1;
    }
    context->protocol.depth = arguments.depth;
    context->protocol.zlibGiven = arguments.zlib >= 0;
    context->protocol.zlibLevel = arguments.zlib >= 0 ? static_cast<ULONG>(arguments.zlib) : 0;
    context->protocol.jpegGiven = arguments.jpeg >= 0;
    context->protocol.jpegQuality = arguments.jpeg >= 0 ? static_cast<ULONG>(arguments.jpeg) : 0;
    copyString(context->host, arguments.host.c_str(), sizeof context->host);
    copyString(context->password, arguments.password.c_str(), sizeof context->password);
    context->port = arguments.port;

    if (!openSocketLibrary()) return fail("no TCP/IP stack", kStatusNoTcpStack);
    const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>(context->host)},
                            {SOCKTAG_PORT, context->port},
                            {TAG_DONE, 0}};
    context->connection = createConnection(tags);
    if (context->connection == nullptr) return fail("cannot connect", kStatusNetworkError);
    LONG status = negotiate(context.get(), nullptr);
    if (status <= 0) return fail("negotiation", status);

    // From here on the server's bytes go through the relay, which records them.
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return fail("socketpair", kStatusNetworkError);
    const int server = context->connection->descriptor;
    context->connection->descriptor = pair[0];
    Relay relay(server, pair[1]);
    if (!relay.start()) return fail("relay", kStatusNetworkError);

    recording::Recording recorded;
    recorded.width = static_cast<uint16_t>(context->serverWidth);
    recorded.height = static_cast<uint16_t>(context->serverHeight);
    recorded.format = formatForDepth(context->protocol.depth, parsePixelFormat(context->serverFormat));
    EncodingList list = encodingListFor(context->protocol);
    if (!arguments.allEncodings) keepOnlyPreferred(&list);
    recorded.encodings.assign(list.numbers.begin(), list.numbers.begin() + list.count);

    Framebuffer &framebuffer = context->display.framebuffer;
    UBYTE wire[16];
    serialisePixelFormat(recorded.format, wire);
    status = sendSetPixelFormat(context.get(), wire);
    buildColourTable(&framebuffer, &recorded.format);
    if (status > 0 && !allocateFramebuffer(&framebuffer, &recorded.format, recorded.width, recorded.height))
        status = kStatusNoMemory;
    if (status > 0) status = sendEncodings(context.get(), list);
    const bool decoders = status > 0 && setUpDecoders(context.get());
    if (status > 0 && !decoders) status = kStatusNoMemory;

    if (status > 0) status = request(context.get(), relay, recorded.messageStarts, false);
    for (ULONG i = 0; status > 0 && i < arguments.updates; ++i) {
        poll(nullptr, 0, static_cast<int>(arguments.delayMs));
        status = request(context.get(), relay, recorded.messageStarts, true);
    }
    const size_t end = relay.consumed(pair[0]) - bufferedServerBytes(context.get());
    relay.stop();
    if (status > 0) {
        recorded.stream = relay.received();
        recorded.stream.resize(end);
        recorded.checksum = recording::framebufferChecksum(framebuffer);
    }

    if (decoders) tearDownDecoders(context.get());
    freeFramebuffer(&framebuffer);
    closeConnection(context->connection);
    close(pair[1]);
    close(server);
    closeSocketLibrary();
    if (status <= 0) return fail("recording", status);

    const std::string problem = recording::write(arguments.output, recorded);
    if (!problem.empty()) {
        std::fprintf(stderr, "record_updates: %s\n", problem.c_str());
        return 1;
    }
    std::printf("%s: %zu messages, %zu bytes\n", arguments.output.c_str(), recorded.messageStarts.size(),
                recorded.stream.size());
    return 0;
}
