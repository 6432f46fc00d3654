// The user's commands, wherever they come from: toolbar, shortcuts, the
// close gadget.
#pragma once

#include "platform/exec_types.h"

struct ClientContext;
struct IntuiMessage;

enum Action : LONG {
    kActionNone = 0,
    kActionRefresh = 1,
    kActionIconify = 2,
    kActionToggleScreen = 3,
    kActionScale = 4,
    kActionToolbar = 5,
    kActionScreenBar = 6,
    kActionOptions = 7,
    kActionInformation = 8,
    kActionReconnect = 9,
    kActionFileTransfer = 10,
    kActionResize = 11,
    kActionAbout = 12,
    kActionQuit = 13,
};

// Carries out one command; a status (greater than 0 goes on).
[[nodiscard]] LONG performAction(ClientContext *context, LONG action);

// The command of a right-Amiga key combination of the viewer window, or
// kActionNone when the message is ordinary input.
LONG shortcutAction(const IntuiMessage *message);
