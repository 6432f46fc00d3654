// Every option of the program, declared once. Adding one is adding its row
// here (and its member in options.h); the readers, the icon writer and the
// template follow from the row.
#include "config/option_table.h"

#include <cstring>

#include "config/option_hooks.h"

namespace {

using namespace option_hooks;

void *locatePort(const OptionTargets &targets) { return targets.port; }
constexpr OptionField kPortField{FieldType::kUnsigned, sizeof(ULONG), &locatePort};

constexpr OptionKind kKeyword = OptionKind::kKeywordText;
constexpr long long kNoLimit = 0x7FFFFFFFLL;

constexpr OptionRow kRows[] = {
    textOption("HOST", {}).takenBy(takeHost).savedBy(saveHost).hiddenBy(hideLinkPassword),
    numberOption("PORT", kPortField).takenBy(takePort).writtenWith("HOST", NumberForm::kMask16),
    // Kept as SPASS, never in the clear.
    textOption("PASS", {}).takenBy(takePassword).hiddenBy(hideWhole).notSaved(),
    textOption("SPASS", {}).takenBy(takeStoredPassword).savedBy(saveStoredPassword).hiddenBy(hideWhole),
    numberOption("ENCODERID", field<&ProtocolOptions::encoderId>()).savedIn(1, 99, NumberForm::kModulo64),
    switchOption("ASKMODEID", field<&ViewerOptions::screenModeChoice>(), kModeAsk),
    numberOption("MODEID", field<&ViewerOptions::modeId>())
        .withMarker(field<&ViewerOptions::screenModeChoice>(), kModeGiven)
        .savedIn(0, kNoModeId - 1LL, NumberForm::kUnsigned),
    numberOption("DEPTH", field<&ProtocolOptions::depth>()).savedIn(1, 32, NumberForm::kModulo64),
    numberOption("SERVERSCALE", field<&ProtocolOptions::serverScale>()).savedIn(2, 99, NumberForm::kLow16),
    numberOption("ZLIB", field<&ProtocolOptions::zlibLevel>())
        .withMarker(field<&ProtocolOptions::zlibGiven>(), 1)
        .savedIn(0, 99, NumberForm::kModulo64),
    numberOption("JPEG", field<&ProtocolOptions::jpegQuality>())
        .withMarker(field<&ProtocolOptions::jpegGiven>(), 1)
        .savedIn(0, 99, NumberForm::kModulo64),
    switchOption("AMIGACURSOR", field<&ViewerOptions::amigaCursor>()).withAlias("CURSOR"),
    switchOption("NOLOCALCURSOR", field<&ProtocolOptions::noLocalCursor>()).withAlias("NOLOCAL"),
    switchOption("NOCOPYRECT", field<&ProtocolOptions::noCopyRect>()),
    switchOption("NOREPORTMOUSE", field<&ProtocolOptions::reportMouse>(), 0).writtenAfter("NOPRIMARY"),
    switchOption("NOCLIPBOARD", field<&ViewerOptions::noClipboard>()),
    switchOption("NOPRIMARY", field<&ViewerOptions::noPrimary>()),
    switchOption("NODISPLAY", field<&ViewerOptions::displayKind>(), kDisplayNone),
    switchOption("WINDOW", field<&ViewerOptions::displayKind>(), kDisplayWindow),
    switchOption("TOOLBAR", field<&ViewerOptions::toolbar>()),
    switchOption("SCREENBAR", field<&ViewerOptions::screenBar>()),
    switchOption("KBEMUL", field<&ViewerOptions::keyboardEmulation>()),
    switchOption("NOLAMIGAKEY", field<&ViewerOptions::noLeftAmigaKey>()),
    switchOption("NOSHARED", field<&ProtocolOptions::shared>(), 0),
    switchOption("VIEWONLY", field<&ViewerOptions::viewOnly>()),
    numberOption("OVERLAY", field<&ViewerOptions::overlayThreshold>())
        .withMarker(field<&ViewerOptions::overlayOn>(), 1)
        .takenBy(takeOverlay)
        .savedIn(1, 9999, NumberForm::kLow16),
    switchOption("SCALE", field<&ViewerOptions::scale>()),
    switchOption("SMOOTH", field<&ViewerOptions::smooth>()),
    switchOption("ICONIFY", field<&ViewerOptions::iconify>()),
    numberOption("LEFT", field<&ViewerOptions::left>()).savedIn(0, kNoLimit, NumberForm::kLow16),
    numberOption("TOP", field<&ViewerOptions::top>()).savedIn(0, kNoLimit, NumberForm::kLow16),
    numberOption("WIDTH", field<&ViewerOptions::width>()).savedIn(0, kNoLimit, NumberForm::kLow16),
    numberOption("HEIGHT", field<&ViewerOptions::height>()).savedIn(0, kNoLimit, NumberForm::kLow16),
    textOption("FONTNAME", field<&ViewerOptions::fontName>()).savedBy(saveFontName),
    numberOption("FONTSIZE", field<&ViewerOptions::fontSize>()).writtenWith("FONTNAME", NumberForm::kLow16),
    textOption("SECURITY", field<&ProtocolOptions::security>(), kKeyword),
    textOption("USER", field<&ProtocolOptions::user>(), kKeyword),
    textOption("X509CA", field<&ProtocolOptions::caFile>(), kKeyword),
    textOption("CRYPT", {}).finishedBy(printStoredPassword).hiddenBy(hideWhole).commandLineOnlyRow(),
    switchOption("FLAG", field<&ViewerOptions::blockingReads>()),
    switchOption("LISTEN", field<&ViewerOptions::listen>()).takenBy(takeListen),
    textOption("VIA", field<&ProtocolOptions::via>(), kKeyword).takenBy(takeVia).writtenAfter("X509CA"),
    switchOption("REMOTERESIZE", field<&ViewerOptions::remoteResize>()),
    switchOption("NOTHREADS", field<&ViewerOptions::noThreads>()),
};

constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];
static_assert(kRowCount <= kMostOptionRows, "a result slot for every row");

constexpr size_t textLength(const char *text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

constexpr const char *kindSuffix(OptionKind kind) {
    switch (kind) {
    case OptionKind::kSwitch: return "/S";
    case OptionKind::kNumber: return "/N";
    case OptionKind::kKeywordText: return "/K";
    case OptionKind::kText: break;
    }
    return "";
}

constexpr size_t templateLength() {
    size_t length = 0;
    for (const OptionRow &row : kRows) {
        length += textLength(row.name) + textLength(kindSuffix(row.kind)) + 1;  // and its comma or the NUL
        if (row.alias != nullptr) length += 1 + textLength(row.alias);
    }
    return length;
}

struct TemplateText {
    char text[templateLength()];
};

constexpr void append(char *to, size_t *at, const char *text) {
    while (*text != '\0') to[(*at)++] = *text++;
}

// NAME[=ALIAS][/KIND], joined by commas.
constexpr TemplateText buildTemplate() {
    TemplateText out{};
    size_t at = 0;
    for (const OptionRow &row : kRows) {
        if (at != 0) out.text[at++] = ',';
        append(out.text, &at, row.name);
        if (row.alias != nullptr) {
            out.text[at++] = '=';
            append(out.text, &at, row.alias);
        }
        append(out.text, &at, kindSuffix(row.kind));
    }
    out.text[at] = '\0';
    return out;
}

constexpr TemplateText kTemplate = buildTemplate();

constexpr bool sameText(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr bool rowNamed(const char *name) {
    for (const OptionRow &row : kRows)
        if (sameText(row.name, name)) return true;
    return false;
}

// A row placed or written with another names one that exists, and a switch
// has no text for a field. (Whether each row has a field or a hook is a
// test's: a function's address is no constant for every compiler setting.)
constexpr bool rowsHold() {
    for (const OptionRow &row : kRows) {
        if (row.savedAfter != nullptr && !rowNamed(row.savedAfter)) return false;
        if (row.savedWith != nullptr && !rowNamed(row.savedWith)) return false;
        if (row.kind == OptionKind::kSwitch && row.field.type == FieldType::kText) return false;
    }
    return true;
}
static_assert(rowsHold(), "every row's references and fields hold");

}  // namespace

const OptionRow *const kOptionRows = kRows;
const size_t kOptionRowCount = kRowCount;
const char *const kOptionTemplate = kTemplate.text;

size_t findOptionRow(const char *name) {
    for (size_t i = 0; i < kRowCount; ++i)
        if (std::strcmp(kRows[i].name, name) == 0) return i;
    return SIZE_MAX;
}
