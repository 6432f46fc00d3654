#include "support/server_terminal.h"

#include <filesystem>

#include "support/eventually.h"
#include "support/spawn_logged.h"
#include "support/xwd_screen.h"

bool startServerTerminal(const std::string &display, const std::string &sttyMode, const std::string &file,
                         const std::string &folder, pid_t *pid) {
    if (spawnLogged({"env", "LC_ALL=C.UTF-8", "xterm", "-u8", "-display", display, "-geometry", "40x10+0+0", "-e",
                     "sh", "-c", "stty " + sttyMode + "; exec cat > '" + file + "'"},
                    folder + "/xterm.log", -1, nullptr, pid) != 0)
        return false;
    if (!eventually([&] { return std::filesystem::exists(file); })) return false;
    // Drawn: its corner differs from the far corner of the empty screen.
    return eventually([&] {
        const ScreenImage screen = dumpScreen(display);
        return screen.ok() && screen.at(30, 30) != screen.at(screen.width - 1, screen.height - 1);
    });
}

Placement awaitTerminalInView(const std::string &hostDisplay, const std::string &serverDisplay) {
    // The terminal may still be drawing: each try compares with the
    // server's screen as it is then.
    ScreenImage serverScreen;
    Placement where;
    eventually([&] {
        const ScreenImage now = dumpScreen(serverDisplay);
        if (now.ok()) serverScreen = now;
        if (!serverScreen.ok()) return false;
        where = findPicture(dumpScreen(hostDisplay), serverScreen, 160, 100, 230, 190, 270, 190, 100);
        return where.found;
    });
    return where;
}
