#include "support/served_desktop.h"

std::string startServedDesktop(const ServedDesktop &scene, XvncServer *server, TestDesktop *desktop, ProgramOnX *on) {
    XvncOptions options;
    options.geometry = geometryOf(scene.width, scene.height);
    // Without a password the connection window would ask first.
    options.password = "secret";
    if (!server->start(options)) return server->error();
    if (!desktop->populate(server->display(), scene.width, scene.height, scene.image, scene.terminal))
        return desktop->error();
    if (!on->startDisplay(scene.hostGeometry)) return on->error();
    // Away from the window: no local cursor in the view.
    if (on->xdotool({"mousemove", "0", "0"}) != 0) return "xdotool could not move the pointer";
    return "";
}
