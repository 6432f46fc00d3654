#include "shell/session.h"

#include <cstdio>

#include "render/pixel_format.h"
#include "rfb/status.h"
#include "shell/client_context.h"
#include "shell/printable.h"

void describeServer(const ClientContext *context, char *buffer, size_t size) {
    const PixelFormat format = parsePixelFormat(context->serverFormat);
    char name[kDesktopNameCapacity];
    makePrintable(context->desktopName, name, sizeof name);
    std::snprintf(buffer, size,
                  "RFB %lu.%lu server %lux%lu, %u bits per pixel, depth %u, %s-endian, %s "
                  "(maxima %u/%u/%u, shifts %u/%u/%u), desktop \"%s\"",
                  static_cast<unsigned long>(context->versionMajor), static_cast<unsigned long>(context->versionMinor),
                  static_cast<unsigned long>(context->serverWidth), static_cast<unsigned long>(context->serverHeight),
                  format.bitsPerPixel, format.depth, format.bigEndian ? "big" : "little",
                  format.trueColour ? "true colour" : "colour-mapped", format.redMax, format.greenMax, format.blueMax,
                  format.redShift, format.greenShift, format.blueShift, name);
}

// The viewer itself is not there yet: a session reports what it reached and ends.
LONG runSession(ClientContext *context) {
    char line[512];
    describeServer(context, line, sizeof line);
    std::fprintf(stderr, "%s\n", line);
    return kStatusQuit;
}
