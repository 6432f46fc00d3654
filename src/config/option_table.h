// The names of the options: the command-line template and, in the same order,
// the tool-type names an icon carries them under.
#pragma once

#include <array>
#include <cstddef>

enum OptionSlot : size_t {
    kOptionHost,
    kOptionPort,
    kOptionPass,
    kOptionStoredPass,
    kOptionEncoderId,
    kOptionAskModeId,
    kOptionModeId,
    kOptionDepth,
    kOptionServerScale,
    kOptionZlib,
    kOptionJpeg,
    kOptionAmigaCursor,
    kOptionNoLocalCursor,
    kOptionNoCopyRect,
    kOptionNoReportMouse,
    kOptionNoClipboard,
    kOptionNoPrimary,
    kOptionNoDisplay,
    kOptionWindow,
    kOptionToolbar,
    kOptionScreenBar,
    kOptionKeyboardEmulation,
    kOptionNoLeftAmigaKey,
    kOptionNoShared,
    kOptionViewOnly,
    kOptionOverlay,
    kOptionScale,
    kOptionSmooth,
    kOptionIconify,
    kOptionLeft,
    kOptionTop,
    kOptionWidth,
    kOptionHeight,
    kOptionFontName,
    kOptionFontSize,
    kOptionSecurity,
    kOptionUser,
    kOptionCaFile,
    kOptionCrypt,
    kOptionFlag,
    kOptionListen,
    kOptionVia,
    kOptionRemoteResize,
    kOptionNoThreads,
    kOptionCount
};

constexpr char kOptionTemplate[] =
    "HOST,PORT/N,PASS,SPASS,ENCODERID/N,ASKMODEID/S,MODEID/N,DEPTH/N,SERVERSCALE/N,ZLIB/N,JPEG/N,"
    "AMIGACURSOR=CURSOR/S,NOLOCALCURSOR=NOLOCAL/S,NOCOPYRECT/S,NOREPORTMOUSE/S,NOCLIPBOARD/S,NOPRIMARY/S,"
    "NODISPLAY/S,WINDOW/S,TOOLBAR/S,SCREENBAR/S,KBEMUL/S,NOLAMIGAKEY/S,NOSHARED/S,VIEWONLY/S,OVERLAY/N,SCALE/S,SMOOTH/S,"
    "ICONIFY/S,LEFT/N,TOP/N,WIDTH/N,HEIGHT/N,FONTNAME,FONTSIZE/N,SECURITY/K,USER/K,X509CA/K,CRYPT,"
    "FLAG/S,LISTEN/S,VIA/K,REMOTERESIZE/S,NOTHREADS/S";

// None for CRYPT, which only the command line knows.
constexpr std::array<const char *, kOptionCount> kToolTypeNames = {
    "HOST",        "PORT",       "PASS",      "SPASS",       "ENCODERID", "ASKMODEID",     "MODEID",
    "DEPTH",       "SERVERSCALE", "ZLIB",     "JPEG",        "CURSOR",    "NOLOCAL",       "NOCOPYRECT",
    "NOREPORTMOUSE", "NOCLIPBOARD", "NOPRIMARY", "NODISPLAY", "WINDOW",   "TOOLBAR",   "SCREENBAR",     "KBEMUL",
    "NOLAMIGAKEY", "NOSHARED",   "VIEWONLY",  "OVERLAY",     "SCALE",     "SMOOTH",        "ICONIFY",
    "LEFT",        "TOP",        "WIDTH",     "HEIGHT",      "FONTNAME",  "FONTSIZE",      "SECURITY",
    "USER",        "X509CA",     nullptr,       "FLAG",      "LISTEN",
    "VIA",         "REMOTERESIZE", "NOTHREADS"};

namespace option_table_checks {

constexpr size_t templateItems(const char *text) {
    size_t count = 1;
    for (; *text != '\0'; ++text) count += *text == ',' ? 1 : 0;
    return count;
}

// Whether name is one of the names (keyword or alias) of template item index.
constexpr bool itemHasName(const char *text, size_t index, const char *name) {
    for (size_t item = 0; item < index; ++text) {
        if (*text == ',') ++item;
    }
    for (;;) {
        size_t i = 0;
        while (name[i] != '\0' && text[i] == name[i]) ++i;
        if (name[i] == '\0' && (text[i] == '=' || text[i] == '/' || text[i] == ',' || text[i] == '\0')) return true;
        while (*text != '=' && *text != '/' && *text != ',' && *text != '\0') ++text;
        if (*text != '=') return false;
        ++text;
    }
}

constexpr bool toolTypesMatchTemplate() {
    for (size_t i = 0; i < kOptionCount; ++i) {
        if (kToolTypeNames[i] != nullptr && !itemHasName(kOptionTemplate, i, kToolTypeNames[i])) return false;
    }
    return true;
}

static_assert(templateItems(kOptionTemplate) == kOptionCount, "one template item per option slot");
static_assert(toolTypesMatchTemplate(), "each tool type is a name of its template item");
static_assert(itemHasName(kOptionTemplate, kOptionCrypt, "CRYPT"), "CRYPT sits where the slots say");

}  // namespace option_table_checks
