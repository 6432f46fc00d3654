// The connection window: the host field with the history of earlier hosts,
// the masked password field, "View only", and Connect, Options and Quit.
#pragma once

#include "config/options.h"
#include "display/gadget_layer.h"
#include "gui/host_history.h"
#include "platform/utility.h"

struct GuiContext;
struct ConnectionContext;
struct Display;
struct IntuiMessage;

constexpr ULONG kMaskedPasswordCapacity = kPasswordCapacity;  // as long as the session may hold

// What the password field really holds: the field itself shows only masks.
struct PasswordRecord {
    char real[kMaskedPasswordCapacity];
    char mask;
};

struct ConnectionWindow {
    DialogWindow dialog;
    ViewerOptions *viewer;  // those in force: "View only" changes them at once
    char hostText[kHostTextCapacity];
    Hook hostHook;
    Hook passwordHook;
    HostHistory history;
    PasswordRecord password;
    Gadget *activateNext;  // the field an unrelated key press goes to
    // The host given was refused: the next opening offers no history host in
    // its place, which Return would connect to unasked.
    bool leaveHostEmpty;
};

enum ConnectionWindowEvent : LONG {
    kConnectionEventNone = 0,
    kConnectionEventConnect = 1,
    kConnectionEventOptions = 2,
    kConnectionEventQuit = 3,
};

void initConnectionWindow(ConnectionWindow *record);
// Opens it with the context's host, port and password and the viewer options
// in force (whose View only it changes at once), or brings it forward.
[[nodiscard]] bool showConnectionWindow(GuiContext *context, ViewerOptions *viewer);
[[nodiscard]] bool openConnectionWindow(ConnectionWindow *record, const ConnectionContext *context,
                                        const Display *display, CONST_STRPTR host, ULONG port, CONST_STRPTR password,
                                        ViewerOptions *viewer, ULONG defaultPort, const DialogFont *font);
void closeConnectionWindow(ConnectionWindow *record);  // safe when closed
// A ConnectionWindowEvent for one message of the window.
LONG connectionWindowEvent(ConnectionWindow *record, const IntuiMessage *message);

// The host name of the host field (in the record's host text); *port is set
// when the field names one.
CONST_STRPTR connectionHost(ConnectionWindow *record, ULONG *port);
// As connectionHost, but a port that is none is refused: false with the
// message in problem, *port untouched.
[[nodiscard]] bool readConnectionHost(ConnectionWindow *record, ULONG *port, STRPTR problem, ULONG capacity);
CONST_STRPTR connectionPassword(const ConnectionWindow *record);
// The User field's text, or none when the window shows no User field.
CONST_STRPTR connectionUser(const ConnectionWindow *record);
// The host field as typed goes first into the history, which is saved.
void rememberHost(ConnectionWindow *record);

// The two fields' edit hooks (h_Data: the history, the password record).
ULONG hostEditHook(Hook *hook, APTR work, APTR message);
ULONG passwordEditHook(Hook *hook, APTR work, APTR message);
