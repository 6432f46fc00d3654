// Cut text both ways with a real server: TigerVNC's Xvnc on 127.0.0.1, its X
// clipboard read and written with xclip.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clipboard/cut_text.h"
#include "clipboard/clipboard.h"
#include "clipboard/cut_text.h"
#include "decode/update_request.h"
#include "platform/exec.h"
#include "platform/host/host.h"
#include "rfb/client_messages.h"
#include "shell/server_dispatch.h"
#include "decode/zlib_streams.h"
#include "rfb/socket.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "shell/protocol_options.h"
#include "support/eventually.h"
#include "support/run_binary.h"
#include "support/scripted_server.h"

extern char **environ;

namespace {

bool onPath(const char *program) {
    return runBinary("/bin/sh", {"-c", std::string("command -v ") + program}).exitStatus == 0;
}

// A child process that runs until stopped.
struct Child {
    pid_t pid = -1;
    ~Child() { stop(); }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// Spawns argv with stdin and stdout as given (-1 leaves them alone), extra
// environment entries added.
bool spawn(Child &child, const std::vector<std::string> &args, int in, int out,
           const std::vector<std::string> &extraEnvironment = {}) {
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char **e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int result = posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) child.pid = -1;
    return result == 0;
}

UWORD freeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    UWORD port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// Xvnc on a free display and port, without authentication, ready to accept.
struct Xvnc {
    Child process;
    std::string display;
    UWORD port = 0;

    bool start() {
        port = freeLoopbackPort();
        int ready[2];
        if (port == 0 || pipe2(ready, O_CLOEXEC) != 0) return false;
        const bool spawned = spawn(process,
                                   {"Xvnc", "-displayfd", "1", "-rfbport", std::to_string(port), "-interface",
                                    "127.0.0.1", "-localhost", "-SecurityTypes", "None", "-geometry", "32x16",
                                    "-depth", "24", "-nolisten", "tcp"},
                                   -1, ready[1]);
        close(ready[1]);
        // The display number is written once the server accepts clients.
        std::string number;
        char c;
        while (spawned && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        display = ":" + number;
        return spawned && !number.empty();
    }
};

// The RFB 3.8 handshake without authentication, done by hand; the session's
// own handshake is not what this test is about.
bool handshake(ClientContext *context) {
    UBYTE version[12];
    if (readExactly(context, version, 12) != 12) return false;
    if (sendBytes(context->connection, "RFB 003.008\n", 12) != 12) return false;
    UBYTE count = 0;
    UBYTE types[255];
    if (readExactly(context, &count, 1) != 1 || count == 0 || readExactly(context, types, count) <= 0) return false;
    const UBYTE none = 1;
    UBYTE result[4];
    if (sendBytes(context->connection, &none, 1) != 1 || readExactly(context, result, 4) != 4) return false;
    if (std::memcmp(result, "\0\0\0\0", 4) != 0) return false;
    const UBYTE shared = 1;
    UBYTE init[24];
    if (sendBytes(context->connection, &shared, 1) != 1 || readExactly(context, init, 24) != 24) return false;
    context->serverWidth = (init[0] << 8) | init[1];
    context->serverHeight = (init[2] << 8) | init[3];
    std::memcpy(context->serverFormat, init + 4, 16);
    const ULONG nameLength = (ULONG{init[20]} << 24) | (ULONG{init[21]} << 16) | (ULONG{init[22]} << 8) | init[23];
    UBYTE name[64];
    return readAndSkip(context, name, sizeof name, nameLength) > 0;
}

// Handles server messages until done() holds; false when the server stays
// silent for long (so a broken exchange fails instead of hanging).
template <typename Done>
bool dispatchUntil(ClientContext *context, Done done) {
    while (!done()) {
        pollfd ready = {context->connection->descriptor, POLLIN, 0};
        if (bufferedServerBytes(context) == 0 && poll(&ready, 1, 30000) != 1) return false;
        if (dispatchServerMessage(context) <= 0) return false;
    }
    return true;
}

std::string hostClipboard() {
    char *text = headlessClipboardText();
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

TEST(ClipboardWithXvnc, CutTextTravelsBothWays) {
    if (!onPath("Xvnc") || !onPath("xclip")) GTEST_SKIP() << "needs Xvnc and xclip";
    setHostForTesting(&headlessHost());
    ClipboardHookData hookData = {FindTask(nullptr), AllocSignal(-1)};
    ASSERT_GE(hookData.signal, 0);
    ClipboardState clipboard{};
    ASSERT_TRUE(openClipboard(&clipboard, &hookData));
    headlessClipboardSetByOtherProgram("");
    const ULONG signal = 1UL << hookData.signal;
    SetSignal(0, signal);

    Xvnc server;
    ASSERT_TRUE(server.start());
    std::unique_ptr<ClientContext> owner = makeClientContext();
    ClientContext *context = owner.get();
    context->clipboard = &clipboard;
    const TagItem tags[] = {{SOCKTAG_HOST, reinterpret_cast<uintptr_t>("127.0.0.1")},
                            {SOCKTAG_PORT, server.port},
                            {TAG_DONE, 0}};
    context->connection = createConnection(tags);
    ASSERT_NE(context->connection, nullptr);
    ASSERT_TRUE(setUpDecoders(context));  // as connection set-up does
    ASSERT_TRUE(handshake(context));
    context->sentSettings = sentSettingsBaseline();
    ProtocolOptions wanted = context->protocol;
    wanted.encoderId = 7;  // Raw
    wanted.noLocalCursor = 1;
    wanted.reportMouse = 0;
    ASSERT_GT(applyProtocolOptions(context, wanted), 0);

    // Another X program copies: the server sends it, and it lands in our
    // clipboard without coming back as a change of ours.
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);  // xclip must see the end of its input
    Child copier;
    ASSERT_TRUE(spawn(copier, {"xclip", "-quiet", "-selection", "clipboard", "-i"}, in[0], -1,
                      {"DISPLAY=" + server.display}));
    close(in[0]);
    const std::string copied = "from the server \xC3\xA9t\xC3\xA9";
    ASSERT_EQ(write(in[1], copied.data(), copied.size()), static_cast<ssize_t>(copied.size()));
    close(in[1]);
    EXPECT_TRUE(dispatchUntil(context, [&] { return hostClipboard() == copied; })) << hostClipboard();
    EXPECT_EQ(SetSignal(0, signal) & signal, 0u);

    // Our clipboard's text goes to the server, whose X clipboard then holds it.
    headlessClipboardSetByOtherProgram("to the server \xC3\xBC");
    EXPECT_NE(SetSignal(0, signal) & signal, 0u);
    EXPECT_GT(sendClipboard(&clipboard, context, false), 0);
    // The server handles messages in order: once the update asked for after
    // the text has come, the text has been taken.
    context->incrementalAllowed = 0;
    context->updateOutstanding = kNoUpdateOutstanding;
    ASSERT_GT(requestUpdate(context), 0);
    EXPECT_TRUE(dispatchUntil(context, [&] { return context->updateOutstanding == kNoUpdateOutstanding; }));
    // Xvnc takes the selection over from the copier on a later turn of its
    // loop than the one that read the text: ask until it has.
    std::string pasted;
    EXPECT_TRUE(eventually([&] {
        pasted = runBinary("/usr/bin/env", {"DISPLAY=" + server.display, "xclip", "-o", "-selection", "clipboard"}).out;
        return pasted == "to the server \xC3\xBC";
    })) << pasted;

    copier.stop();
    tearDownDecoders(context);
    closeConnection(context->connection);
    context->connection = nullptr;
    freeFramebuffer(&context->display.framebuffer);
    server.process.stop();
    closeClipboard(&clipboard);
    FreeSignal(hookData.signal);
    setHostForTesting(nullptr);
}

}  // namespace
