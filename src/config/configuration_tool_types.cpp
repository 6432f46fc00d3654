#include "config/configuration_tool_types.h"

#include <cstdio>

#include "base/resources.h"
#include "config/option_table.h"
#include "config/stored_password.h"
#include "platform/icon.h"

namespace {

// More than there are options with a tool type; the kept entries come on top.
constexpr size_t kMostOwnEntries = kOptionCount + 4;
// The longest entry but the host and the font name: a name, "=" and a number.
constexpr size_t kLongestPlainEntry = 40;

// Appends entries to the array and their texts behind each other in the block.
struct EntryWriter {
    char **entries;
    size_t count;
    char *text;
    char *end;

    template <typename... Values>
    void add(const char *pattern, OptionSlot slot, Values... values) {
        const int length = std::snprintf(text, static_cast<size_t>(end - text), pattern, kToolTypeNames[slot], values...);
        if (length < 0 || text + length >= end) return;  // the block is sized so that this cannot happen
        entries[count++] = text;
        text += length + 1;
    }
    void bare(OptionSlot slot, bool condition) {
        if (condition) add("%s", slot);
    }
    void number(OptionSlot slot, long value) { add("%s=%ld", slot, value); }
};

size_t countEntries(char *const *entries) {
    size_t count = 0;
    if (entries != nullptr)
        while (entries[count] != nullptr) ++count;
    return count;
}

// Every entry of an option name goes, duplicates included; entries the
// program does not know stay in their order.
void removeOwnEntries(char **copy, size_t count, char *removed) {
    for (bool found = true; found;) {
        found = false;
        for (const char *name : kToolTypeNames) {
            if (name == nullptr) continue;
            const char *value = FindToolType(copy, name);
            if (value == nullptr) continue;
            for (size_t i = 0; i < count; ++i) {
                if (copy[i] <= value && value <= copy[i] + stringLength(copy[i])) {
                    copy[i] = removed;
                    found = true;
                    break;
                }
            }
        }
    }
}

LONG low16(LONG value) { return static_cast<WORD>(value & 0xFFFF); }
ULONG modulo64(ULONG value) { return value % 64; }

void writeOwnEntries(const SavedConfiguration &values, EntryWriter *out) {
    const ViewerOptions &viewer = *values.viewer;
    const ProtocolOptions &protocol = *values.protocol;
    if (values.host[0] != '\0') {
        out->add("%s=%s", kOptionHost, values.host);
        out->number(kOptionPort, static_cast<LONG>(values.port & 0xFFFF));
    }
    // The stored form keeps eight characters, enough for VNC authentication; a
    // longer password (a system one, for Plain) cut to eight would be a wrong
    // one, so it is not saved and the saved session asks for it.
    const bool storable = stringLength(values.password) <= kVncPasswordLength;
    if ((values.password[0] != '\0' || values.connected) && storable) {
        char stored[kStoredPasswordCapacity];
        encodePassword(values.password, stored);
        out->add("%s=%s", kOptionStoredPass, stored);
    }
    if (protocol.encoderId >= 1 && protocol.encoderId <= 99) out->number(kOptionEncoderId, modulo64(protocol.encoderId));
    out->bare(kOptionAskModeId, viewer.screenModeChoice == kModeAsk);
    if (viewer.screenModeChoice == kModeGiven && viewer.modeId != kNoModeId)
        out->add("%s=%lu", kOptionModeId, static_cast<unsigned long>(viewer.modeId));
    if (protocol.depth >= 1 && protocol.depth <= 32) out->number(kOptionDepth, modulo64(protocol.depth));
    if (protocol.serverScale >= 2 && protocol.serverScale <= 99)
        out->number(kOptionServerScale, low16(static_cast<LONG>(protocol.serverScale)));
    if (protocol.zlibGiven && protocol.zlibLevel <= 99) out->number(kOptionZlib, modulo64(protocol.zlibLevel));
    if (protocol.jpegGiven && protocol.jpegQuality <= 99) out->number(kOptionJpeg, modulo64(protocol.jpegQuality));
    out->bare(kOptionAmigaCursor, viewer.amigaCursor != 0);
    out->bare(kOptionNoLocalCursor, protocol.noLocalCursor != 0);
    out->bare(kOptionNoCopyRect, protocol.noCopyRect != 0);
    out->bare(kOptionNoClipboard, viewer.noClipboard != 0);
    out->bare(kOptionNoPrimary, viewer.noPrimary != 0);
    out->bare(kOptionNoReportMouse, protocol.reportMouse == 0);
    out->bare(kOptionNoDisplay, viewer.displayKind == kDisplayNone);
    out->bare(kOptionWindow, viewer.displayKind == kDisplayWindow);
    out->bare(kOptionToolbar, viewer.toolbar != 0);
    out->bare(kOptionScreenBar, viewer.screenBar != 0);
    out->bare(kOptionKeyboardEmulation, viewer.keyboardEmulation != 0);
    out->bare(kOptionNoLeftAmigaKey, viewer.noLeftAmigaKey != 0);
    out->bare(kOptionNoShared, protocol.shared == 0);
    out->bare(kOptionViewOnly, viewer.viewOnly != 0);
    if (viewer.overlayOn && viewer.overlayThreshold >= 1 && viewer.overlayThreshold <= 9999)
        out->number(kOptionOverlay, low16(static_cast<LONG>(viewer.overlayThreshold)));
    out->bare(kOptionScale, viewer.scale == 1);
    out->bare(kOptionSmooth, viewer.smooth != 0);
    out->bare(kOptionIconify, viewer.iconify != 0);
    const LONG box[] = {viewer.left, viewer.top, viewer.width, viewer.height};
    const OptionSlot boxSlots[] = {kOptionLeft, kOptionTop, kOptionWidth, kOptionHeight};
    for (size_t i = 0; i < 4; ++i)
        if (box[i] >= 0) out->number(boxSlots[i], low16(box[i]));
    // The default font counts as a default too, so that a configuration saved
    // with every default holds no option at all.
    if (viewer.fontName[0] != '\0' && (compareStrings(viewer.fontName, kDefaultFontName) != 0 ||
                                       viewer.fontSize != kDefaultFontSize)) {
        out->add("%s=%s", kOptionFontName, viewer.fontName);
        out->number(kOptionFontSize, low16(viewer.fontSize));
    }
    if (protocol.security[0] != '\0') out->add("%s=%s", kOptionSecurity, protocol.security);
    if (protocol.user[0] != '\0') out->add("%s=%s", kOptionUser, protocol.user);
    if (protocol.caFile[0] != '\0') out->add("%s=%s", kOptionCaFile, protocol.caFile);
    if (protocol.via[0] != '\0') out->add("%s=%s", kOptionVia, protocol.via);
    out->bare(kOptionFlag, viewer.blockingReads != 0);
    out->bare(kOptionListen, viewer.listen != 0);
    out->bare(kOptionRemoteResize, viewer.remoteResize != 0);
    out->bare(kOptionNoThreads, viewer.noThreads != 0);
}

}  // namespace

bool buildConfigurationToolTypes(const SavedConfiguration &values, char *const *oldEntries,
                                 ConfigurationToolTypes *out) {
    const size_t oldCount = countEntries(oldEntries);
    const size_t pointers = (kMostOwnEntries + oldCount + 1) + (oldCount + 1);
    const size_t textSize = kMostOwnEntries * kLongestPlainEntry + stringLength(values.host) +
                            stringLength(values.viewer->fontName) + stringLength(values.protocol->security) +
                            stringLength(values.protocol->user) + stringLength(values.protocol->caFile) +
                            stringLength(values.protocol->via) + 2;
    auto *block = static_cast<char *>(allocClear(static_cast<ULONG>(pointers * sizeof(char *) + textSize)));
    if (block == nullptr) return false;
    auto **entries = reinterpret_cast<char **>(block);
    char **copy = entries + kMostOwnEntries + oldCount + 1;
    char *text = reinterpret_cast<char *>(copy + oldCount + 1);
    char *removed = text++;  // the empty text a removed entry becomes

    for (size_t i = 0; i < oldCount; ++i) copy[i] = oldEntries[i];
    removeOwnEntries(copy, oldCount, removed);

    EntryWriter writer{entries, 0, text, text + textSize - 1};
    writeOwnEntries(values, &writer);
    for (size_t i = 0; i < oldCount; ++i)
        if (copy[i] != removed) entries[writer.count++] = copy[i];
    entries[writer.count] = nullptr;
    *out = ConfigurationToolTypes{entries, block};
    return true;
}
