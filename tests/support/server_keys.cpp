#include "support/server_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

std::vector<std::string> keysHeldOn(const std::string &display) {
    ::Display *connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return {"(no display)"};
    char keys[32];
    XQueryKeymap(connection, keys);
    std::vector<std::string> held;
    for (int code = 0; code < 256; ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) == 0) continue;
        const KeySym symbol = XkbKeycodeToKeysym(connection, static_cast<KeyCode>(code), 0, 0);
        const char *name = XKeysymToString(symbol);
        held.push_back(name != nullptr ? name : std::to_string(code));
    }
    XCloseDisplay(connection);
    return held;
}
