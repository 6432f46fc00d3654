// A real OpenSSH server on 127.0.0.1 for the tunnel tests: host key, user key
// and known hosts made by the test, so no password is asked and nothing of
// the machine's own SSH set-up is used.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/exec_types.h"

class SshGateway {
public:
    SshGateway() = default;
    ~SshGateway() { stop(); }
    SshGateway(const SshGateway &) = delete;
    SshGateway &operator=(const SshGateway &) = delete;

    // Whether the OpenSSH server and client are there to be started.
    static bool installed();
    // Makes the keys in folder and starts sshd there; false with error() when it cannot.
    bool start(const std::string &folder);
    // Ends every session process of the server (which ends the tunnels' ssh
    // clients with them) and the server itself.
    void stop();

    UWORD port() const { return port_; }
    // The account the test's key logs in to.
    const std::string &user() const { return user_; }
    // An ssh command template for FarsightViaCommand that logs in with key
    // (the authorised one unless told) and trusts only this server's host key.
    std::string viaCommand(const std::string &key = "") const;
    // A key made by the test that the server does not accept.
    std::string strangerKey() const { return folder_ + "/stranger_key"; }
    std::string log() const;
    const std::string &error() const { return error_; }

private:
    bool startOnFreePort();
    bool makeKeys();

    std::string folder_, user_, error_;
    UWORD port_ = 0;
    pid_t pid_ = -1;
};
