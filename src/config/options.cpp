#include "config/options.h"

#include "base/resources.h"

void setOptionDefaults(char *host, ULONG *port, char *password, ViewerOptions *viewer, ProtocolOptions *protocol) {
    host[0] = '\0';
    password[0] = '\0';
    *port = kDefaultPort;

    *protocol = ProtocolOptions{};
    protocol->encoderId = 0;
    protocol->depth = 0;
    protocol->serverScale = 1;
    protocol->zlibLevel = 9;
    protocol->jpegQuality = 5;
    protocol->reportMouse = 1;
    protocol->shared = 1;

    // The program icon and the screen depth belong to the run, not to the defaults.
    DiskObject *programIcon = viewer->programIcon;
    ULONG screenDepth = viewer->screenDepth;
    *viewer = ViewerOptions{};
    viewer->programIcon = programIcon;
    viewer->screenDepth = screenDepth;
    viewer->screenModeChoice = kModeAutoDetect;
    viewer->modeId = kNoModeId;
    viewer->overlayThreshold = 100;
    viewer->displayKind = kDisplayOwnScreen;
    viewer->left = viewer->top = viewer->width = viewer->height = -1;
    copyString(viewer->fontName, kDefaultFontName, kFontNameCapacity);
    viewer->fontSize = kDefaultFontSize;
}

void normaliseOptions(ViewerOptions *viewer, ProtocolOptions *protocol) {
    const ULONG depth = protocol->depth;  // unsigned: a negative depth counts as very large
    if (depth <= 2)
        protocol->depth = 0;
    else if (depth == 3)
        protocol->depth = 3;
    else if (depth <= 6)
        protocol->depth = 6;
    else if (depth <= 8)
        protocol->depth = 8;
    else if (depth <= 16)
        protocol->depth = 16;
    else
        protocol->depth = 32;
    if (protocol->zlibLevel > 9) protocol->zlibLevel = 9;
    if (protocol->jpegQuality > 9) protocol->jpegQuality = 9;
    if (viewer->fontSize <= 0) viewer->fontSize = 1;
}
