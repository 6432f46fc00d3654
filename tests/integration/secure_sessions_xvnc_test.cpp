// Encrypted sessions against TigerVNC's Xvnc on 127.0.0.1: each kind of TLS
// connects and shows the server's screen, the certificate checks refuse what
// they should, and nothing of the session shows on the wire.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/resources.h"
#include "base/status.h"
#include "config/known_hosts.h"
#include "rfb/client_messages.h"
#include "rfb/encodings.h"
#include "rfb/handshake.h"
#include "rfb/socket.h"
#include "shell/certificate_check.h"
#include "support/live_client.h"
#include "support/loopback.h"
#include "support/root_picture.h"
#include "support/run_binary.h"
#include "support/scripted_server.h"
#include "support/test_certificates.h"
#include "support/test_directory.h"
#include "support/xvnc_server.h"

namespace {

// The server's geometry, the painted picture and the screen read back are all made from these two,
// so changing the size here keeps them in step.
constexpr ULONG kWidth = 160, kHeight = 120;
// 32 bits a pixel with 24 of depth, little-endian true colour, red shifted by 16, green by 8 and
// blue by 0: red 0x33, green 0x66, blue 0x99 arrives as 0x336699.
const PixelFormat kXrgb{32, 24, 0, 1, 255, 255, 255, 16, 8, 0};

// Each test gets its own folder, certificates and server object. SetUp starts no server, because
// the security types differ by test: a test calls startServer first, then paintScreen if it
// compares pictures, and only then connects a LiveClient or runs the program.
class SecureSessions : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at the first tool that is missing, before the folder is
        // made, and the test body is then not run.
        for (const char *tool : {"Xvnc", "vncpasswd", "openssl", "xwd", "convert", "display"})
            if (!programOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        folder_ = makeTestDirectory("farsight-secure");
        const std::string made = makeTestCertificates(folder_);
        ASSERT_TRUE(made.empty()) << made;
    }
    // Runs after a skipped SetUp too; folder_ is still empty then and there is nothing to remove.
    void TearDown() override {
        if (!folder_.empty()) removeTestDirectory(folder_);
    }

    std::string file(const std::string &name) const { return folder_ + "/" + name; }

    // Xvnc offering types, serving the named certificate when it is given.
    void startServer(const std::string &types, const std::string &password, const std::string &certificate = "",
                     std::vector<std::string> extra = {}) {
        XvncOptions options;
        options.geometry = geometryOf(kWidth, kHeight);
        options.securityTypes = types;
        options.password = password;
        options.desktop = desktop_;
        // The name stands for a pair of files in the test folder: "server" becomes server.pem and
        // server.key. Without a name no X509 argument is passed, as the anonymous kinds and plain
        // VncAuth need none.
        if (!certificate.empty())
            extra.insert(extra.end(), {"-X509Cert", file(certificate + ".pem"), "-X509Key", file(certificate + ".key")});
        options.extraArguments = extra;
        ASSERT_TRUE(server_.start(options)) << server_.error();
    }
    // Needs a running server. What the server shows is read back and kept in screen_, so clients
    // are compared with the server's real pixels and not with the picture file.
    void paintScreen() {
        paintRoot(server_.display(), writeTestPicture(folder_, kWidth, kHeight, false));
        screen_ = serverScreen(server_.display(), kWidth, kHeight);
        // A blank or barely painted screen would make a later comparison pass too easily; more
        // than 200 different colours show that the picture really arrived.
        ASSERT_GT(std::set<ULONG>(screen_.begin(), screen_.end()).size(), 200u);
    }
    // Fills in what negotiate will read from the context, so it has to come before that call. An
    // empty security string names no type and leaves the choice to the default list. Each copy is
    // bounded by the size of its destination array.
    static void choose(LiveClient &client, const char *security, const char *password, const std::string &caFile = "",
                       const char *user = "") {
        copyString(client.context->protocol.security, security, sizeof client.context->protocol.security);
        copyString(client.context->password, password, sizeof client.context->password);
        copyString(client.context->protocol.caFile, caFile.c_str(), sizeof client.context->protocol.caFile);
        copyString(client.context->protocol.user, user, sizeof client.context->protocol.user);
    }
    // Raw at a known format, compared with the server's screen.
    static void expectTheScreen(LiveClient &client, const std::vector<ULONG> &screen) {
        // The format and the encoding are set before the update is asked for, so that the pixels
        // compared below come in exactly this layout.
        ASSERT_TRUE(client.useFormat(kXrgb));
        ASSERT_TRUE(client.useEncodings({kEncodingRaw}));
        ASSERT_GT(client.fullUpdate(), 0);
        EXPECT_TRUE(matchesScreen(client.framebuffer(), screen));
    }
    // The real program, headless, as a user starts it.
    ProgramRun runViewer(std::vector<std::string> args) const {
        // Host and port go in front of the caller's arguments. The port is known only once the
        // server has started, so startServer comes first.
        args.insert(args.begin(), {"127.0.0.1", "PORT=" + std::to_string(server_.port())});
        // The configuration directory is the test's folder, so the program sees the known hosts
        // this test wrote and not those of the user running it.
        return runFarsight(args, {"XDG_CONFIG_HOME=" + folder_, "FARSIGHT_HOST=headless", "FarsightKey="});
    }

    // Empty until SetUp has found all the tools; TearDown relies on that.
    std::string folder_;
    // The process id makes the name distinctive, so that finding it in recorded traffic cannot be
    // a chance match.
    std::string desktop_ = "farsight secret desk " + std::to_string(getpid());
    XvncServer server_;
    std::vector<ULONG> screen_;
};

struct KindCase {
    const char *name;
    const char *serverTypes;
    const char *password;
    const char *certificate;  // "" for the anonymous kinds
    ULONG subtype;
    // Only the start of the reported protocol is compared. The anonymous kinds expect TLSv1.2,
    // since TLS 1.3 has no anonymous key exchange; with a certificate "TLSv1." lets either 1.2 or
    // 1.3 pass.
    const char *protocolPrefix;
};

const KindCase kKinds[] = {
    {"TLSNone", "TLSNone", "", "", 257, "TLSv1.2"},
    {"TLSVnc", "TLSVnc", "secret", "", 258, "TLSv1.2"},
    {"X509None", "X509None", "", "server", 260, "TLSv1."},
    {"X509Vnc", "X509Vnc", "secret", "server", 261, "TLSv1."},
};

class SecureKinds : public SecureSessions, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SecureKinds, ConnectEncryptedAndShowTheServersScreen) {
    const KindCase &c = GetParam();
    startServer(c.serverTypes, c.password, c.certificate);
    paintScreen();
    LiveClient client(server_.port());
    ASSERT_TRUE(client.connected());
    // The authority is passed only for the kinds with a certificate; the anonymous ones have
    // nothing to check against it.
    choose(client, "", c.password, c.certificate[0] != '\0' ? file("ca.pem") : "");
    ASSERT_GT(negotiate(client.context.get(), nullptr), 0) << client.context->failureReason;
    const SessionSecurity &security = client.context->security;
    // 19 is VeNCrypt in the RFB protocol; the kind of TLS and the authentication inside it are
    // told apart by the subtype, 257 to 261 in the table above.
    EXPECT_EQ(security.type, 19u);
    EXPECT_EQ(security.subtype, c.subtype);
    EXPECT_EQ(security.encrypted, 1);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix:
    // "TLSv1.3" passes for "TLSv1.".
    EXPECT_EQ(std::string(security.protocol).rfind(c.protocolPrefix, 0), 0u) << security.protocol;
    EXPECT_NE(security.cipher[0], '\0');
    if (c.certificate[0] != '\0')
        EXPECT_EQ(security.fingerprint, certificateFingerprint(file("server.pem")));
    EXPECT_STREQ(client.context->desktopName, desktop_.c_str());
    expectTheScreen(client, screen_);
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Xvnc, SecureKinds, ::testing::ValuesIn(kKinds),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SecureSessions, TheDefaultListPrefersTlsWhereTheServerOffersItBesideVncAuth) {
    startServer("TLSVnc,VncAuth", "secret");
    paintScreen();
    LiveClient client(server_.port());
    ASSERT_TRUE(client.connected());
    choose(client, "", "secret");
    ASSERT_GT(negotiate(client.context.get(), nullptr), 0) << client.context->failureReason;
    // 258 is TLSVnc: with no type asked for, the encrypted one was taken although plain VncAuth
    // was on offer and the password would have served for both.
    EXPECT_EQ(client.context->security.subtype, 258u);
    expectTheScreen(client, screen_);
}

TEST_F(SecureSessions, AnEncryptedTypeAloneIsRefusedByAServerOfVncAuthOnly) {
    startServer("VncAuth", "secret");
    LiveClient client(server_.port());
    ASSERT_TRUE(client.connected());
    choose(client, "X509Vnc", "secret");
    // The client must not fall back to the VncAuth on offer, even though it holds the right
    // password. The failure reason then carries the name of what the server did offer.
    EXPECT_EQ(negotiate(client.context.get(), nullptr), kStatusNoSecurityType);
    EXPECT_STREQ(client.context->failureReason, "VncAuth");
}

// A system user checked by PAM, as Xvnc does for Plain; only where the test
// may make one (as root, in CI). Each test process makes its own and removes
// it again, so that runs side by side or one after another never share one.
class PlainUser {
public:
    PlainUser() : name_("fsplain" + std::to_string(getpid())) {
        // Each early return leaves ready_ false, which the test takes as a reason to skip, not to
        // fail.
        if (geteuid() != 0 || !programOnPath("useradd") || !programOnPath("userdel") || !programOnPath("chpasswd"))
            return;
        if (access("/etc/pam.d/tigervnc", R_OK) != 0) return;
        // A user of this name left by a process killed before it could remove
        // it (the number was its too) is taken over.
        const ProgramRun made = runBinary(
            "/bin/sh", {"-c", "id \"$1\" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin \"$1\"",
                        "sh", name_});
        if (made.exitStatus != 0) return;
        // Set before the password is tried, so that the destructor removes the user even when
        // chpasswd fails.
        made_ = true;
        // Name and password are handed over as $1 and $2, not pasted into the command, so the
        // shell does not interpret their characters.
        const ProgramRun set =
            runBinary("/bin/sh", {"-c", "printf '%s:%s\\n' \"$1\" \"$2\" | chpasswd", "sh", name_, kPassword});
        ready_ = set.exitStatus == 0;
    }
    ~PlainUser() {
        if (made_) runBinary("/bin/sh", {"-c", "userdel \"$1\"", "sh", name_});
    }
    // A copy would run userdel for the same name a second time, and the first to go would take the
    // user away from the other.
    PlainUser(const PlainUser &) = delete;
    PlainUser &operator=(const PlainUser &) = delete;
    bool ready() const { return ready_; }
    const char *name() const { return name_.c_str(); }
    // Longer than VNC authentication's 8 characters: Plain must send it whole.
    static constexpr const char *kPassword = "Pl41n-pw-of-a-system-user";
    // The same first 8 characters: refused only if the rest goes out too.
    static constexpr const char *kSamePrefix = "Pl41n-pw-but-not-the-rest";

private:
    std::string name_;
    bool made_ = false;
    bool ready_ = false;
};

TEST_F(SecureSessions, X509PlainLogsInAsASystemUserAndAWrongPasswordIsRefusedWithTheServersReason) {
    PlainUser user;
    if (!user.ready()) GTEST_SKIP() << "needs root, useradd, chpasswd and the tigervnc PAM service";
    // No VNC password is set: the login goes through PAM, and -PlainUsers admits just this user.
    startServer("X509Plain", "", "server", {"-PlainUsers", user.name(), "-PAMService", "tigervnc"});
    paintScreen();
    {
        // The block ends the first session before the second client connects.
        LiveClient client(server_.port());
        ASSERT_TRUE(client.connected());
        choose(client, "", PlainUser::kPassword, file("ca.pem"), user.name());
        ASSERT_GT(negotiate(client.context.get(), nullptr), 0) << client.context->failureReason;
        EXPECT_EQ(client.context->security.subtype, 262u);
        EXPECT_TRUE(client.context->security.plainOffered);
        expectTheScreen(client, screen_);
    }
    LiveClient client(server_.port());
    ASSERT_TRUE(client.connected());
    // Both passwords begin with the 8 characters "Pl41n-pw". If the client cut them there, the two
    // would look alike to the server and the refusal below would not tell them apart.
    choose(client, "", PlainUser::kSamePrefix, file("ca.pem"), user.name());
    EXPECT_EQ(negotiate(client.context.get(), nullptr), kStatusAuthenticationFailed);
    // The wording is the server's own, so only its presence is checked.
    EXPECT_NE(client.context->failureReason[0], '\0');
}

struct RefusalCase {
    const char *name;
    const char *certificate;
    // Whether the program is given the test authority. With it, the complaint expected is about
    // the host or the date and not about an unknown issuer.
    bool withAuthority;
    const char *why;  // in the requester's text
};

const RefusalCase kRefusals[] = {
    {"SelfSignedWithoutAuthority", "self", false, "self-signed certificate"},
    {"ForAnotherHost", "other-host", true, "The certificate is not for the host 127.0.0.1"},
    {"Expired", "expired", true, "certificate has expired"},
};

class CertificateRefusals : public SecureSessions, public ::testing::WithParamInterface<RefusalCase> {};

// Headless, nobody answers: the requester's text goes to standard error and
// its default, Refuse, ends the attempt.
TEST_P(CertificateRefusals, AreRefusedWithTheFingerprintShown) {
    const RefusalCase &c = GetParam();
    startServer("X509Vnc", "secret", c.certificate);
    std::vector<std::string> args = {"PASS=secret"};
    if (c.withAuthority) args.push_back("X509CA=" + file("ca.pem"));
    const ProgramRun run = runViewer(args);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const std::string fingerprint = certificateFingerprint(file(std::string(c.certificate) + ".pem"));
    // Searching for an empty string succeeds in any text, so an empty fingerprint would make the
    // check for it below meaningless.
    ASSERT_FALSE(fingerprint.empty());
    EXPECT_NE(run.err.find("is not trusted"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(fingerprint), std::string::npos) << run.err;
    // "Al_ways" is offered here because no certificate is stored for this host yet; a changed one
    // gets the shorter choice without it.
    EXPECT_NE(run.err.find("[Accept once|Al_ways|Refuse]"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("The server's certificate was refused"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Xvnc, CertificateRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SecureSessions, AStoredCertificateIsTakenWithoutAskingAndAChangedOneIsRefusedWithBothFingerprints) {
    startServer("X509Vnc", "secret", "self");
    // The first half runs in this process, so the folder has to be set in its own environment;
    // runViewer passes the variable to the program separately.
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    const std::string served = certificateFingerprint(file("self.pem"));
    const std::string other = certificateFingerprint(file("self2.pem"));
    {
        ASSERT_TRUE(rememberKnownHost("127.0.0.1", server_.port(), served.c_str()));
        LiveClient client(server_.port());
        ASSERT_TRUE(client.connected());
        choose(client, "X509Vnc", "secret");
        // Set before negotiate, which gets the certificate question answered through
        // confirmCertificate. The entry stored above has to settle it, as nobody is there to
        // reply.
        client.context->connectionHooks = {nullptr, confirmCertificate, client.context.get()};
        EXPECT_GT(negotiate(client.context.get(), nullptr), 0) << client.context->failureReason;
    }
    // Taken back so that later tests in the same process don't inherit this folder.
    unsetenv("XDG_CONFIG_HOME");
    // The stored one is another certificate's: the program warns and refuses.
    std::ofstream(file("farsight/known_hosts")) << "127.0.0.1 " << server_.port() << " " << other << "\n";
    // The stream above was a temporary, so the file is closed and complete by now. Opening it also
    // emptied it, which leaves the other fingerprint as the only entry for this host and port.
    const ProgramRun run = runViewer({"PASS=secret"});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.err.find("WARNING"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(served), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(other), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[Accept once|Refuse]"), std::string::npos) << run.err;
}

// Forwards one connection both ways and keeps what the server sent and what
// the client sent.
class Relay {
public:
    // The address has port 0, so the system picks a free one and getsockname tells which. The
    // socket is listening and the pipe exists before the thread starts, so a client may connect as
    // soon as the constructor returns.
    explicit Relay(UWORD target) : target_(target) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(listener_, 1);
        pipe(stop_);
        thread_ = std::thread([this] { run(); });
    }
    // The byte in the pipe wakes whichever poll the thread is waiting in. The descriptors are
    // closed only after the join, since the thread uses them until then.
    ~Relay() {
        const char byte = 0;
        write(stop_[1], &byte, 1);
        thread_.join();
        close(listener_);
        close(stop_[0]);
        close(stop_[1]);
    }
    UWORD port() const { return port_; }
    // Everything both ways so far, as one text to look through.
    std::string recorded() {
        // The thread may be appending at this moment, so a copy is returned under the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        return recorded_;
    }

private:
    void run() {
        pollfd waiting[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // Waits for the client or for the stop byte; without the second, a relay nobody connected
        // to could never be joined.
        if (poll(waiting, 2, -1) <= 0 || (waiting[1].revents & POLLIN) != 0) return;
        const int client = accept(listener_, nullptr, nullptr);
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(target_);
        if (client < 0 || connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) return;
        for (bool open = true; open;) {
            pollfd ends[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(ends, 3, -1) <= 0 || (ends[2].revents & POLLIN) != 0) break;
            for (int i = 0; i < 2 && open; ++i) {
                // POLLHUP is reported without being asked for. It is let through so that read
                // drains what is left and then returns 0, which ends the loop.
                if ((ends[i].revents & (POLLIN | POLLHUP)) == 0) continue;
                char chunk[65536];
                const ssize_t got = read(ends[i].fd, chunk, sizeof chunk);
                if (got <= 0) {
                    open = false;
                    break;
                }
                {
                    // Recorded before it is passed on, so whatever either end has received is
                    // already in the record. The lock is released before writing, so a slow
                    // receiver does not hold up recorded().
                    std::lock_guard<std::mutex> lock(mutex_);
                    recorded_.append(chunk, static_cast<size_t>(got));
                }
                const int to = i == 0 ? server : client;
                // write may take only part of the chunk: if 40000 of 65536 bytes go out, the next
                // round starts at chunk + 40000 with 25536 left.
                for (ssize_t put = 0; put < got;) {
                    const ssize_t k = write(to, chunk + put, static_cast<size_t>(got - put));
                    if (k <= 0) break;
                    put += k;
                }
            }
        }
        close(client);
        close(server);
    }

    UWORD target_;
    UWORD port_ = 0;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::string recorded_;
    std::thread thread_;
};

// What typing the text sends as key events, as it would go over a plain stream.
std::string keyEventBytes(const std::string &text) {
    std::string bytes;
    // One press is 8 bytes: type 4, down flag 1, two of padding and a four-byte key, so 'h' gives
    // 04 01 00 00 00 00 00 68. The length 7 is given because the literal would otherwise end at
    // its first zero byte.
    for (char c : text) bytes += std::string("\x04\x01\x00\x00\x00\x00\x00", 7) + c;
    return bytes;
}

TEST_F(SecureSessions, ARelayOnTheWaySeesNeitherTheDesktopNameNorTypedText) {
    const std::string typed = "hunter2-typed";
    struct Case {
        const char *serverTypes;
        bool encrypted;
    } cases[] = {{"None", false}, {"TLSNone", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverTypes);
        // Both rounds use the same server object, so the one from the round before is stopped
        // first.
        server_.stop();
        startServer(c.serverTypes, "");
        Relay relay(server_.port());
        {
            // The client connects to the relay's port, not the server's, so the whole session
            // passes through the record. It is closed at the end of this block, before the record
            // is read.
            LiveClient client(relay.port());
            ASSERT_TRUE(client.connected());
            choose(client, "", "");
            ASSERT_GT(negotiate(client.context.get(), nullptr), 0) << client.context->failureReason;
            ASSERT_TRUE(client.useFormat(kXrgb));
            ASSERT_TRUE(client.useEncodings({kEncodingRaw}));
            for (char k : typed) {
                ASSERT_GT(sendKeyEvent(client.context.get(), static_cast<UBYTE>(k), true), 0);
                ASSERT_GT(sendKeyEvent(client.context.get(), static_cast<UBYTE>(k), false), 0);
            }
            ASSERT_GT(client.fullUpdate(), 0);  // the keys went out before the update came back
        }
        const std::string wire = relay.recorded();
        // The plain session shows that the relay sees everything.
        EXPECT_EQ(wire.find(desktop_) != std::string::npos, !c.encrypted);
        // One key is enough and also the most that can be searched for: each press is followed by
        // its release, so two presses never stand side by side on the wire.
        EXPECT_EQ(wire.find(keyEventBytes(typed.substr(0, 1))) != std::string::npos, !c.encrypted);
    }
}

TEST(SecureSessionsScripted, AServerOfferingOnlyUnknownTypesEndsWithWhatItOffered) {
    // The version line is 12 bytes, and the client answers with one as long. Then comes a list of
    // 2 types, 30 and 113, the numbers the message below must repeat.
    ScriptedServer server(Script().send("RFB 003.008\n").expect(12).send(std::vector<UBYTE>{2, 30, 113}).close());
    const ProgramRun run = runFarsight({"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=x"},
                                       {"FARSIGHT_HOST=headless", "FarsightKey="});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.err.find("The server offers no security type this viewer accepts (offered: 30 113)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Disconnected"), std::string::npos) << run.err;
}

// The TLS module is opened only for an encrypted session: a program without it
// beside it starts and says why the encrypted session cannot be made.
TEST(SecureSessionsScripted, WithoutTheTlsModuleAnEncryptedSessionEndsSayingSo) {
    const std::string folder = makeTestDirectory("farsight-no-tls-module");
    const std::string program = folder + "/farsight";
    // Only the executable is copied, so no module lies beside it. The --version run then shows
    // that it starts all the same, and the failure further down belongs to the session.
    ASSERT_EQ(runBinary("/bin/cp", {FARSIGHT_BINARY, program}).exitStatus, 0);
    ASSERT_EQ(runBinary(program, {"--version"}).exitStatus, 0);
    // One security type, 19, followed by VeNCrypt's version 0.2; the server speaks again only
    // after the client's 3 bytes.
    const std::vector<UBYTE> encryptingOnly = {1, 19, 0, 2};
    // The reply after those 3 bytes is 0 for agreed, a count of 1 and the subtype 0, 0, 1, 1,
    // which is 256 + 1 = 257. The client sends its choice in 4 bytes and gets a 1, after which TLS
    // would begin: the point where the module is needed.
    ScriptedServer server(Script()
                              .send("RFB 003.008\n")
                              .expect(12)
                              .send(encryptingOnly)
                              .expect(3)  // the type and the version
                              .send(std::vector<UBYTE>{0, 1, 0, 0, 1, 1})  // agreed; TLSNone
                              .expect(4)
                              .send(std::vector<UBYTE>{1})
                              .close());
    // Starts the copy in the folder through runBinary, as the program under test here is the one
    // without its module.
    const ProgramRun run = runBinary(program, {"127.0.0.1", "PORT=" + std::to_string(server.port()), "PASS=x"},
                                     {"FARSIGHT_HOST=headless", "FarsightKey=", "XDG_CONFIG_HOME=" + folder});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.err.find("The TLS library cannot be loaded"), std::string::npos) << run.err;
    removeTestDirectory(folder);
}

}  // namespace
