#include "gui/connection_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/resources.h"
#include "config/host_address.h"
#include "gui/dialog_window_open.h"
#include "gui/gui_context.h"
#include "platform/gadtools.h"
#include "platform/intuition.h"

namespace {

// Catalog numbers of the window's texts.
enum : ULONG {
    kMsgConnectionTitle = 0,
    kMsgConnectionHost = 1,
    kMsgConnectionPassword = 2,
    kMsgConnectionViewOnly = 3,
    kMsgConnectionConnect = 4,
    kMsgConnectionOptions = 5,
    kMsgConnectionQuit = 6,
    kMsgConnectionUser = 428,
};

enum ConnectionGadget : UWORD {
    kHostField = 0,
    kPasswordField = 1,
    kViewOnlyBox = 2,
    kConnectButton = 3,
    kOptionsButton = 4,
    kQuitButton = 5,
    kUserField = 6,
};

constexpr LONG kInnerWidth = 400;
constexpr LONG kDesignRowHeight = 16;
constexpr LONG kFieldTop = 16;
constexpr LONG kFieldGap = 10;
constexpr LONG kButtonGap = 18;
constexpr UWORD kReturnKey = 13;
constexpr UWORD kEscapeKey = 27;
constexpr UWORD kTabKey = 9;

TextAttr labelFont;
TextAttr boldFont;
// The rows grow with the dialog font, so a tall font never overlaps its field.
LONG rowHeight = kDesignRowHeight;

const LabelRecord kHostLabel{kMsgConnectionHost, "Host", &labelFont, PLACETEXT_LEFT};
const LabelRecord kPasswordLabel{kMsgConnectionPassword, "Password", &labelFont, PLACETEXT_LEFT};
const LabelRecord kViewOnlyLabel{kMsgConnectionViewOnly, "_View only", &labelFont, PLACETEXT_RIGHT};
const LabelRecord kConnectLabel{kMsgConnectionConnect, "Connect", &boldFont, PLACETEXT_IN};
const LabelRecord kOptionsLabel{kMsgConnectionOptions, "_Options", &labelFont, PLACETEXT_IN};
const LabelRecord kQuitLabel{kMsgConnectionQuit, "Quit", &labelFont, PLACETEXT_IN};
const LabelRecord kUserLabel{kMsgConnectionUser, "User", &labelFont, PLACETEXT_LEFT};

// The hooks are filled in when the window opens; the tables are the only ones.
TagItem hostTags[] = {{GTST_MaxChars, kLongestHistoryEntry}, {GTST_EditHook, 0}, {TAG_DONE, 0}};
TagItem passwordTags[] = {{GTST_MaxChars, kMaskedPasswordCapacity - 1}, {GTST_EditHook, 0}, {TAG_DONE, 0}};
const TagItem kUserTags[] = {{GTST_MaxChars, kUserCapacity - 1}, {TAG_DONE, 0}};
const TagItem kCheckboxTags[] = {{GTCB_Scaled, TRUE}, {GT_Underscore, '_'}, {TAG_DONE, 0}};
const TagItem kButtonTags[] = {{GT_Underscore, '_'}, {TAG_DONE, 0}};

#define GADGET(kind, id, tags, x, y, w, h, label) \
    {kind, id, tags, x, y, w, h, 0, 0, 0, 0, label, 0, nullptr, nullptr}
GadgetDescriptor gadgets[] = {
    GADGET(STRING_KIND, kHostField, hostTags, 50, 16, 330, 16, &kHostLabel),
    GADGET(STRING_KIND, kPasswordField, passwordTags, 50, 42, 150, 16, &kPasswordLabel),
    // The box as designed is the check box's cell in its row (fitToCells).
    GADGET(CHECKBOX_KIND, kViewOnlyBox, kCheckboxTags, 210, 42, 26, 16, &kViewOnlyLabel),
    GADGET(BUTTON_KIND, kConnectButton, kButtonTags, 49, 76, 90, 16, &kConnectLabel),
    GADGET(BUTTON_KIND, kOptionsButton, kButtonTags, 155, 76, 90, 16, &kOptionsLabel),
    GADGET(BUTTON_KIND, kQuitButton, kButtonTags, 261, 76, 90, 16, &kQuitLabel),
    // Last, so that a window without it ends the table here (showUserRow).
    GADGET(STRING_KIND, kUserField, kUserTags, 50, 42, 150, 16, &kUserLabel),
    {kEndOfTable, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr},
};
constexpr size_t kUserRow = 6;
#undef GADGET

DecorationDescriptor decorations[] = {
    {kDecorationPattern, 0, 0, 400, 96, 0, 0, 0, 0, nullptr},
    {kDecorationFilled, 6, 5, 390, 66, 0, 0, 0, 0, nullptr},
    {kDecorationRecessed, 6, 5, 390, 66, 0, 0, 0, 0, nullptr},
    {kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};

constexpr LONG kButtonRow[] = {kConnectButton, kOptionsButton, kQuitButton, kEndOfIds};
constexpr LONG kFieldColumn[] = {kHostField, kUserField, kPasswordField, kViewOnlyBox, kEndOfIds};

// The user name row is there only for servers that ask for one.
bool userRowShown = false;

void showUserRow(bool shown) {
    userRowShown = shown;
    gadgets[kUserRow].kind = shown ? static_cast<LONG>(STRING_KIND) : kEndOfTable;
}

// Where the rows go for the dialog font: as designed for a font that fits
// the designed rows, lower down for a taller one.
struct Rows {
    LONG userTop, passwordTop, buttonTop, areaHeight, innerHeight;
};

Rows rowsFor(LONG height) {
    Rows rows{};
    rows.userTop = kFieldTop + height + kFieldGap;
    rows.passwordTop = userRowShown ? rows.userTop + height + kFieldGap : rows.userTop;
    rows.buttonTop = rows.passwordTop + height + kButtonGap;
    rows.areaHeight = rows.buttonTop - kButtonGap / 2 - 5 + 1;
    rows.innerHeight = rows.buttonTop + height + 4;
    return rows;
}

// Rows as tall as the font needs, and a row more for the user name; as
// designed otherwise. On a screen with tall pixels the rows shrink as every
// designed height does.
void placeRows(bool highRes) {
    const LONG height = highRes ? rowHeight : kDesignRowHeight;
    if (height <= kDesignRowHeight && !userRowShown) return;
    Rows rows = rowsFor(height);
    for (LONG *value : {&rows.userTop, &rows.passwordTop, &rows.buttonTop, &rows.areaHeight, &rows.innerHeight})
        scaleHeight(value, highRes);
    LONG scaledHeight = height;
    scaleHeight(&scaledHeight, highRes);
    for (GadgetDescriptor *d = gadgets; d->kind != kEndOfTable; ++d) {
        d->height = static_cast<WORD>(scaledHeight);
        if (d->id == kUserField) d->top = static_cast<WORD>(rows.userTop);
        if (d->id == kPasswordField || d->id == kViewOnlyBox) d->top = static_cast<WORD>(rows.passwordTop);
        if (d->id >= kConnectButton && d->id <= kQuitButton) d->top = static_cast<WORD>(rows.buttonTop);
    }
    decorations[0].height = static_cast<WORD>(rows.innerHeight);
    decorations[1].height = decorations[2].height = static_cast<WORD>(rows.areaHeight);
}

// The fields and the buttons end this far inside the window's right edge.
constexpr LONG kRightMargin = 20;
// alignLabels narrows nothing: the window grows instead.
constexpr LONG kNoLimit = 0x3FFF;

LONG buttonRowWidth() {
    const GadgetDescriptor *first = findDescriptor(gadgets, kConnectButton);
    const GadgetDescriptor *last = findDescriptor(gadgets, kQuitButton);
    return last->left + last->width - first->left;
}

LONG layOut(bool highRes) {
    prepareBoxes(gadgets, decorations, highRes);
    placeRows(highRes);
    fitToCells(gadgets);
    layoutRow(0, kInnerWidth, gadgets, kButtonRow, true);
    const LONG shift = alignLabels(15, kNoLimit, gadgets, kFieldColumn);
    // Wide enough for the labels in the dialog font (the fields moved right
    // by the shift): the host field, which ends at the right as designed,
    // grows with the window by what the others need beyond that.
    const LONG needed = std::max(rightExtent(gadgets), buttonRowWidth() + kRightMargin);
    const LONG extra = std::max<LONG>(0, needed + kRightMargin - kInnerWidth);
    if (extra > 0) {
        widenDecorations(decorations, kInnerWidth - kRightMargin, extra);
        GadgetDescriptor *host = findDescriptor(gadgets, kHostField);
        host->width = static_cast<WORD>(host->width + std::max<LONG>(0, extra - shift));
        layoutRow(0, kInnerWidth + extra, gadgets, kButtonRow, true);
    }
    return kInnerWidth + extra;
}

Window *windowOf(const ConnectionWindow *record) { return record->dialog.window; }

StringInfo *fieldInfo(UWORD id) {
    Gadget *gadget = findGadget(gadgets, id);
    return gadget != nullptr ? static_cast<StringInfo *>(gadget->SpecialInfo) : nullptr;
}

CONST_STRPTR fieldText(UWORD id) {
    const StringInfo *info = fieldInfo(id);
    return info != nullptr && info->Buffer != nullptr ? info->Buffer : "";
}

void setField(ConnectionWindow *record, UWORD id, CONST_STRPTR text) {
    Gadget *gadget = findGadget(gadgets, id);
    if (gadget == nullptr) return;
    const TagItem tags[] = {{GTST_String, reinterpret_cast<uintptr_t>(text)}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(gadget, windowOf(record), nullptr, tags);
}

void setViewOnly(ConnectionWindow *record, bool on) {
    Gadget *gadget = findGadget(gadgets, kViewOnlyBox);
    if (gadget == nullptr) return;
    const TagItem tags[] = {{GTCB_Checked, static_cast<uintptr_t>(on ? TRUE : FALSE)}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(gadget, windowOf(record), nullptr, tags);
}

bool viewOnlyChecked() {
    Gadget *gadget = findGadget(gadgets, kViewOnlyBox);
    return gadget != nullptr && (gadget->Flags & GFLG_SELECTED) != 0;
}

void activate(ConnectionWindow *record, UWORD id) {
    Gadget *gadget = findGadget(gadgets, id);
    if (gadget != nullptr && windowOf(record) != nullptr) ActivateGadget(gadget, windowOf(record), nullptr);
}

void activateNext(ConnectionWindow *record) {
    if (record->activateNext != nullptr && windowOf(record) != nullptr)
        ActivateGadget(record->activateNext, windowOf(record), nullptr);
}

void fillFields(ConnectionWindow *record, CONST_STRPTR host, ULONG port, CONST_STRPTR password, ULONG defaultPort,
                CONST_STRPTR user) {
    if (userRowShown) setField(record, kUserField, user != nullptr ? user : "");
    if (host != nullptr && host[0] != '\0') {
        formatHostForm(host, port, port != defaultPort, record->hostText, sizeof record->hostText);
        // With the host known, what is still missing is asked first.
        const bool userMissing = userRowShown && (user == nullptr || user[0] == '\0');
        record->activateNext = findGadget(gadgets, userMissing ? kUserField : kPasswordField);
    } else if (record->leaveHostEmpty) {
        record->hostText[0] = '\0';
        record->leaveHostEmpty = false;
        record->activateNext = findGadget(gadgets, kHostField);
    } else {
        ULONG length = sizeof record->hostText;
        if (!historyEntry(record->history.text, 0, record->hostText, &length)) record->hostText[0] = '\0';
        record->activateNext = findGadget(gadgets, kHostField);
    }
    setField(record, kHostField, record->hostText);

    std::memset(record->password.real, 0, sizeof record->password.real);
    char shown[kMaskedPasswordCapacity] = {};
    for (ULONG i = 0; password != nullptr && password[i] != '\0' && i < kMaskedPasswordCapacity - 1; ++i) {
        record->password.real[i] = password[i];
        shown[i] = record->password.mask;
    }
    setField(record, kPasswordField, shown);

    record->hostText[0] = '\0';  // from here on it holds the text typed before browsing
    activateNext(record);
}

LONG keyEvent(ConnectionWindow *record, UWORD key) {
    switch (key) {
    case 'o':
    case 'O': return kConnectionEventOptions;
    case kReturnKey: return kConnectionEventConnect;
    case kEscapeKey: return kConnectionEventQuit;
    case 'v':
    case 'V':
        if (record->viewer != nullptr) {
            record->viewer->viewOnly = record->viewer->viewOnly ? 0 : 1;
            setViewOnly(record, record->viewer->viewOnly != 0);
        }
        return kConnectionEventNone;
    default: activateNext(record); return kConnectionEventNone;
    }
}

LONG gadgetEvent(ConnectionWindow *record, const Gadget *gadget, UWORD code) {
    switch (gadget->GadgetID) {
    case kHostField:
        record->activateNext = findGadget(gadgets, kHostField);
        if (code != kEscapeKey) activate(record, userRowShown ? kUserField : kPasswordField);
        return kConnectionEventNone;
    case kUserField:
        record->activateNext = findGadget(gadgets, kUserField);
        if (code != kEscapeKey) activate(record, kPasswordField);
        return kConnectionEventNone;
    case kPasswordField: {
        record->activateNext = findGadget(gadgets, kPasswordField);
        if (code == kEscapeKey) return kConnectionEventNone;
        ULONG port = 0;
        if (code != kTabKey && connectionHost(record, &port)[0] != '\0') return kConnectionEventConnect;
        activate(record, kHostField);
        return kConnectionEventNone;
    }
    case kViewOnlyBox:
        if (record->viewer != nullptr) record->viewer->viewOnly = viewOnlyChecked() ? 1 : 0;
        return kConnectionEventNone;
    case kConnectButton: return kConnectionEventConnect;
    case kOptionsButton: return kConnectionEventOptions;
    case kQuitButton: return kConnectionEventQuit;
    default: return kConnectionEventNone;
    }
}

}  // namespace

void initConnectionWindow(ConnectionWindow *record) {
    std::memset(record, 0, sizeof *record);
    initDialogWindow(&record->dialog);
    record->password.mask = '*';
}

bool openConnectionWindow(ConnectionWindow *record, const ConnectionContext *context, const Display *display,
                          CONST_STRPTR host, ULONG port, CONST_STRPTR password, ViewerOptions *viewer,
                          ULONG defaultPort, const DialogFont *font) {
    record->viewer = viewer;
    record->history.longestEntry = kLongestHistoryEntry;
    record->history.typedText = record->hostText;
    readHostHistory(&record->history);
    record->hostHook.h_Entry = hostEditHook;
    record->hostHook.h_Data = &record->history;
    record->password.mask = readHideChar();
    record->passwordHook.h_Entry = passwordEditHook;
    record->passwordHook.h_Data = &record->password;
    hostTags[1].ti_Data = reinterpret_cast<uintptr_t>(&record->hostHook);
    passwordTags[1].ti_Data = reinterpret_cast<uintptr_t>(&record->passwordHook);

    // Shown when the user name is given, or a server asked for one.
    showUserRow(context != nullptr && (context->protocol.user[0] != '\0' || context->security.plainOffered != 0));
    fillTextAttr(font, &labelFont, FS_NORMAL);
    fillTextAttr(font, &boldFont, FSF_BOLD);
    rowHeight = std::max<LONG>(kDesignRowHeight, labelFont.ta_YSize + 6);
    const DialogPlacement placement{getString(kMsgConnectionTitle, "Connection"), rowsFor(rowHeight).innerHeight,
                                    gadgets, decorations, layOut};
    if (!openDialogOnViewerScreen(display, context->sharedPort, &record->dialog, placement)) return false;
    setViewOnly(record, viewer != nullptr && viewer->viewOnly != 0);
    fillFields(record, host, port, password, defaultPort, context != nullptr ? context->protocol.user : nullptr);
    GT_RefreshWindow(windowOf(record), nullptr);
    return true;
}

bool showConnectionWindow(GuiContext *context, ViewerOptions *viewer) {
    ConnectionWindow *record = &context->connectionWindow;
    if (bringDialogForward(&record->dialog)) return true;
    return openConnectionWindow(record, context, &context->display, context->host, context->port, context->password,
                                viewer, kDefaultPort, &context->dialogFont);
}

void closeConnectionWindow(ConnectionWindow *record) {
    closeDialogWindow(&record->dialog);
    hostTags[1].ti_Data = passwordTags[1].ti_Data = 0;
}

LONG connectionWindowEvent(ConnectionWindow *record, const IntuiMessage *message) {
    GT_RefreshWindow(windowOf(record), nullptr);
    switch (message->Class) {
    case IDCMP_CLOSEWINDOW: return kConnectionEventQuit;
    case IDCMP_VANILLAKEY: return keyEvent(record, message->Code);
    case IDCMP_GADGETUP: return gadgetEvent(record, static_cast<const Gadget *>(message->IAddress), message->Code);
    default: return kConnectionEventNone;
    }
}

CONST_STRPTR connectionHost(ConnectionWindow *record, ULONG *port) {
    char problem[kHostProblemCapacity];
    // A port that is none still leaves something typed, refused when it is taken.
    if (!readConnectionHost(record, port, problem, sizeof problem))
        copyString(record->hostText, fieldText(kHostField), sizeof record->hostText);
    return record->hostText;
}

bool readConnectionHost(ConnectionWindow *record, ULONG *port, STRPTR problem, ULONG capacity) {
    return parseHostField(fieldText(kHostField), record->hostText, sizeof record->hostText, port, problem, capacity);
}

CONST_STRPTR connectionPassword(const ConnectionWindow *record) { return record->password.real; }

CONST_STRPTR connectionUser(const ConnectionWindow *) { return userRowShown ? fieldText(kUserField) : nullptr; }

void rememberHost(ConnectionWindow *record) {
    insertHistoryEntry(record->history.text, sizeof record->history.text, fieldText(kHostField));
    writeHostHistory(&record->history);
}
