#include "gui/about_page.h"

#include "base/resources.h"

#ifndef FARSIGHT_VERSION
#define FARSIGHT_VERSION "0"
#endif

namespace {

struct Line {
    LONG catalogId;  // -1: not translated
    CONST_STRPTR text;
};

constexpr Line kLines[] = {
    {-1, "Farsight " FARSIGHT_VERSION},
    {-1, "for AmigaOS 4 and MorphOS, built " __DATE__},
    {-1, "A viewer for remote desktops"},
    {-1, "RFB protocol 3.3 to 3.8 with VNC authentication"},
    {-1, "Tight, ZRLE, Zlib, Hextile, CoRRE, RRE, CopyRect and Raw"},
    {76, "Authors"},
    {-1, "The Farsight developers"},
    {-1, "Protocol, decoders, display and dialogs"},
    {77, "Compilation"},
    {-1, "AmigaOS 4: the Farsight developers"},
    {-1, "MorphOS: the Farsight developers"},
    {-1, "Catalogs and icons: the Farsight developers"},
    {78, "And thanks to..."},
    {-1, "everyone who tried it and told us what went wrong"},
};

static_assert(sizeof kLines / sizeof kLines[0] == 14, "the page has fourteen lines");

}  // namespace

AboutLine aboutLine(size_t index) {
    const Line &line = kLines[index < 14 ? index : 13];
    return {line.catalogId >= 0 ? getString(line.catalogId, line.text) : line.text, line.catalogId >= 0};
}
