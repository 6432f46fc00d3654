// Ports on 127.0.0.1 for the real servers the tests start.
#pragma once

#include "platform/exec_types.h"

// A port the kernel has just handed out as free (0 when it could not).
UWORD freeLoopbackPort();
// True when something accepts connections on 127.0.0.1 at port.
bool loopbackAccepts(UWORD port);
// The same on ::1, the IPv6 loopback address.
bool loopback6Accepts(UWORD port);

// A port on 127.0.0.1 held bound but not listening for as long as the record
// lives: a connection to it is refused, and no other program can take it
// meanwhile (a port that was merely free may be taken by then).
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    UWORD port() const { return port_; }

private:
    int socket_ = -1;
    UWORD port_ = 0;
};
