// The option set: what the server is told (protocol options) and how the
// program shows and drives the session (viewer options). Every option is
// named by its command-line keyword.
#pragma once

#include "platform/exec_types.h"

struct DiskObject;

constexpr size_t kHostCapacity = 1025;      // 1024 characters and the NUL
// VNC authentication keys with the first 8 characters and the stored form
// holds 8, but a Plain login sends the password whole, and system passwords
// are often longer; Plain's length field would allow far more than anyone types.
constexpr size_t kPasswordCapacity = 256;   // 255 characters and the NUL
constexpr size_t kVncPasswordLength = 8;    // what VNC authentication and the stored form use
constexpr size_t kFontNameCapacity = 32;    // 31 characters and the NUL
constexpr size_t kUserCapacity = 257;        // 256 characters and the NUL
constexpr size_t kCaFileCapacity = 1024;
constexpr size_t kSecurityTextCapacity = 128;
constexpr size_t kViaCapacity = 1025;       // [user@]gateway[:sshport]
constexpr ULONG kDefaultPort = 5900;
constexpr ULONG kDefaultListenPort = 5500;  // where servers call a viewer that waits for them
constexpr ULONG kNoModeId = 0xFFFFFFFFUL;
constexpr char kDefaultFontName[] = "topaz.font";
constexpr LONG kDefaultFontSize = 8;

struct ProtocolOptions {
    ULONG encoderId;      // ENCODERID: index of the preferred encoding (0 Tight ... 7 Raw)
    ULONG depth;          // DEPTH: 0 the server's own format, else 3, 6, 8, 16 or 32
    ULONG serverScale;    // SERVERSCALE: server-side divisor
    UWORD zlibGiven;      // ZLIB was given: a compression level is sent
    ULONG zlibLevel;      // ZLIB
    UWORD jpegGiven;      // JPEG was given: a quality level is sent
    ULONG jpegQuality;    // JPEG
    UWORD noLocalCursor;  // NOLOCALCURSOR
    UWORD noCopyRect;     // NOCOPYRECT
    UWORD reportMouse;    // 0 with NOREPORTMOUSE
    UWORD shared;         // 0 with NOSHARED
    // How the connection is secured: the types in order of preference (empty:
    // the default list), the user name for Plain and a file of authorities.
    char security[kSecurityTextCapacity];  // SECURITY
    char user[kUserCapacity];              // USER
    char caFile[kCaFileCapacity];          // X509CA
    // The SSH gateway the connection is tunnelled through; empty for none.
    char via[kViaCapacity];                // VIA
};

enum ScreenModeChoice : ULONG { kModeAutoDetect = 0, kModeAsk = 1, kModeGiven = 2 };
enum DisplayKind : ULONG { kDisplayWindow = 0, kDisplayOwnScreen = 1, kDisplayNone = 2 };

struct ViewerOptions {
    UWORD blockingReads;      // FLAG
    ULONG screenModeChoice;   // ScreenModeChoice
    ULONG modeId;             // MODEID
    ULONG screenDepth;        // set at run time, never a keyword
    UWORD amigaCursor;        // AMIGACURSOR
    UWORD noClipboard;        // NOCLIPBOARD
    // NOPRIMARY: the host's primary selection (select to copy) is neither
    // sent nor set; hosts without one have nothing to switch off.
    UWORD noPrimary;
    UWORD toolbar;            // TOOLBAR
    UWORD screenBar;          // SCREENBAR
    UWORD keyboardEmulation;  // KBEMUL
    UWORD noLeftAmigaKey;     // NOLAMIGAKEY
    UWORD overlayOn;          // OVERLAY was given
    ULONG overlayThreshold;   // OVERLAY, percent
    ULONG displayKind;        // DisplayKind
    ULONG scale;              // SCALE
    UWORD smooth;             // SMOOTH
    UWORD iconify;            // ICONIFY
    LONG left, top, width, height;  // LEFT TOP WIDTH HEIGHT; -1 = not set
    char fontName[kFontNameCapacity];  // FONTNAME
    LONG fontSize;            // FONTSIZE
    UWORD viewOnly;           // VIEWONLY
    DiskObject *programIcon;  // the program's own icon, kept until exit
    UWORD listen;             // LISTEN: wait for the server to call, on PORT
    UWORD remoteResize;       // REMOTERESIZE: the server's desktop takes the window's size
    UWORD noThreads;          // NOTHREADS: the reader decodes every rectangle itself, as it comes
};

// Host and password empty, port 5900, every record default; leaves the
// program icon and the screen depth alone.
void setOptionDefaults(char *host, ULONG *port, char *password, ViewerOptions *viewer, ProtocolOptions *protocol);
// Snaps DEPTH to a format the program has, caps ZLIB and JPEG at 9, FONTSIZE at least 1.
void normaliseOptions(ViewerOptions *viewer, ProtocolOptions *protocol);
