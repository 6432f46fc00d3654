// The one way an error reaches the user: a requester titled "Error" with the
// status message, and the server's reason when it gave one.
#pragma once

#include "platform/exec_types.h"

void showErrorRequester(CONST_STRPTR message, CONST_STRPTR reason);
