// The options window as the shell drives it: opening with fresh backups and
// edit copies, and what its Test, Use, Cancel and Save as do.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;

// The Options (page 0) and About (page 4) commands; -6 when it cannot open.
[[nodiscard]] LONG showOptions(ClientContext *context, LONG page);

// What one result of the window asks; the dispatcher closes the window and
// applies the viewer options once its messages are served.
struct OptionsOutcome {
    LONG status;
    bool close;
    bool apply;
};
[[nodiscard]] OptionsOutcome actOnOptionsResult(ClientContext *context, LONG result);
// Save as: the edit copies into an icon the user names.
[[nodiscard]] LONG saveEditedOptions(ClientContext *context);
