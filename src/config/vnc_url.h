// A "vnc://host[:port]" address, as a desktop hands one to its handler.
#pragma once

#include "platform/exec_types.h"

// False when text is no vnc URL (an ordinary host name). Otherwise true, with
// the URL's host in host (empty when it is not a plain name or address) and
// *port set when the URL gives a valid one. Nothing else of the URL (user,
// password, path, query) is taken.
bool readVncUrl(CONST_STRPTR text, STRPTR host, ULONG capacity, ULONG *port);
