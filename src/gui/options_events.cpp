// What the user does in the options window: every change goes into the edit
// copies at once; the buttons at the bottom are results for the dispatcher.
#include "gui/options_window.h"

#include <cstring>

#include "base/resources.h"
#include "config/security_types.h"
#include "gui/options_bindings.h"
#include "gui/options_tables.h"
#include "gui/options_values.h"
#include "platform/asl.h"
#include "platform/dos.h"
#include "platform/exec.h"
#include "platform/intuition.h"
#include "platform/intuition_qualifiers.h"

namespace {

constexpr ULONG kLargestFontHeight = 15;
constexpr UWORD kEscapeKey = 27;
constexpr ULONG kSmallestServerScale = 1;
constexpr ULONG kLargestServerScale = 99;

void stepScale(OptionsWindow *record, bool up) {
    ULONG &scale = record->protocol->serverScale;
    if (up)
        scale = scale >= kLargestServerScale ? kLargestServerScale : scale + 1;
    else
        scale = scale <= kSmallestServerScale ? kSmallestServerScale : scale - 1;
    setPageGadget(record, kPageCodecs, kScaleNumber, GTNM_Number, scale);
}

// The viewer window keeps its size while a requester sleeps over it, so that
// nothing reconfigures the display under the dialog.
struct FrozenParent {
    Window *window;
    WORD minWidth, minHeight;
    UWORD maxWidth, maxHeight;

    explicit FrozenParent(Window *parent) : window(parent), minWidth(0), minHeight(0), maxWidth(0), maxHeight(0) {
        if (window == nullptr) return;
        Forbid();
        minWidth = window->MinWidth;
        minHeight = window->MinHeight;
        maxWidth = window->MaxWidth;
        maxHeight = window->MaxHeight;
        WindowLimits(window, window->Width, window->Height, static_cast<ULONG>(window->Width),
                     static_cast<ULONG>(window->Height));
        Permit();
    }
    ~FrozenParent() {
        if (window == nullptr) return;
        Forbid();
        WindowLimits(window, minWidth, minHeight, maxWidth, maxHeight);
        Permit();
    }
};

CONST_STRPTR fieldText(UWORD id) {
    const auto *text = reinterpret_cast<CONST_STRPTR>(pageGadgetValue(kPageMisc, id, GTST_String));
    return text != nullptr ? text : "";
}

// A list naming no type is said, naming the name, and the field shows the
// list in the edit copy again; false then.
bool takeSecurityList(OptionsWindow *record) {
    ProtocolOptions &protocol = *record->protocol;
    CONST_STRPTR typed = fieldText(kSecurityString);
    SecurityList list;
    char badName[80];
    if (parseSecurityList(typed, &list, badName, sizeof badName)) {
        // The default list as shown stays "none given", so that a saved icon
        // follows the default as it is then.
        copyString(protocol.security, std::strcmp(typed, kDefaultSecurityList) == 0 ? "" : typed, kSecurityTextCapacity);
        return true;
    }
    char sentence[256];
    describeUnknownSecurityName(badName, sentence, sizeof sentence);
    const EasyStruct easy{sizeof(EasyStruct), 0, getString(kMsgErrorTitle, "Error"), "%s", "Ok"};
    const void *args[] = {sentence};
    EasyRequestArgs(record->dialog.window, &easy, nullptr, args);
    showSecurityList(record);
    return false;
}

// A field typed into and left without Return still counts when the options
// are taken: the texts are read again first.
bool takeFields(OptionsWindow *record) {
    (void)takeBoundGadget(record, kUserString);
    (void)takeBoundGadget(record, kCaFileString);
    return takeSecurityList(record);
}

LONG gadgetUp(OptionsWindow *record, UWORD id) {
    if (takeBoundGadget(record, id)) return kOptionsNothing;
    switch (id) {
    case 0: case 1: case 2: case 3: case kAboutButton:
        if (static_cast<LONG>(id) != record->shownPage) showPage(record, id);
        break;
    case kSaveAsButton: return takeFields(record) ? kOptionsSaveAs : kOptionsNothing;
    case kTestButton: return takeFields(record) ? kOptionsTest : kOptionsNothing;
    case kUseButton: return takeFields(record) ? kOptionsUse : kOptionsNothing;
    case kCancelButton: return kOptionsCancel;
    case kScaleDown: stepScale(record, false); break;
    case kScaleUp: stepScale(record, true); break;
    case kSecurityString: (void)takeSecurityList(record); break;
    case kCaFileSelect: (void)selectCaFile(record); break;
    case kScreenSelect: (void)selectScreenMode(record); break;
    case kFontSelect: (void)selectFont(record); break;
    default: break;
    }
    return kOptionsNothing;
}

// The sliders tell their level while they are dragged; the release adds nothing.
void sliderMoved(OptionsWindow *record, const IntuiMessage *message) {
    const auto *gadget = static_cast<const Gadget *>(message->IAddress);
    if (gadget != nullptr) (void)takeBoundSlider(record, gadget, message->Code);
}

// A key letter works its gadget as a click would; shifted, a cycle goes back.
LONG keyPressed(OptionsWindow *record, const IntuiMessage *message) {
    if (message->Code == kEscapeKey) return kOptionsCancel;
    const LONG found = optionsKeyGadget(record->shownPage, static_cast<UBYTE>(message->Code));
    if (found < 0) return kOptionsNothing;
    const auto id = static_cast<UWORD>(found);
    if (id > kCancelButton) {
        const LONG page = record->shownPage;
        if (pageGadgetValue(page, id, GA_Disabled) != 0) return kOptionsNothing;
        if (const LONG count = choiceCount(id); count > 0) {
            const bool back = (message->Qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT)) != 0;
            const LONG now = static_cast<LONG>(pageGadgetValue(page, id, GTCY_Active));
            setPageGadget(record, page, id, GTCY_Active, static_cast<uintptr_t>((now + (back ? count - 1 : 1)) % count));
        } else if (const GadgetDescriptor *d = findDescriptor(optionsPageGadgets[page], id);
                   d != nullptr && d->kind == static_cast<LONG>(CHECKBOX_KIND)) {
            setPageGadget(record, page, id, GTCB_Checked, pageGadgetValue(page, id, GTCB_Checked) ? FALSE : TRUE);
        }
    }
    return gadgetUp(record, id);
}

}  // namespace

LONG optionsWindowEvent(OptionsWindow *record, const IntuiMessage *message) {
    GT_RefreshWindow(record->dialog.window, nullptr);
    switch (message->Class) {
    case IDCMP_CLOSEWINDOW: return kOptionsCancel;
    case IDCMP_GADGETUP: return gadgetUp(record, static_cast<const Gadget *>(message->IAddress)->GadgetID);
    case IDCMP_MOUSEMOVE: sliderMoved(record, message); break;
    case IDCMP_VANILLAKEY: return keyPressed(record, message);
    default: break;
    }
    return kOptionsNothing;
}

LONG selectScreenMode(OptionsWindow *record) {
    ViewerOptions &viewer = *record->viewer;
    const FrozenParent frozen(record->parent);
    const TagItem tags[] = {{ASLSM_Window, reinterpret_cast<uintptr_t>(record->dialog.window)},
                            {ASLSM_SleepWindow, TRUE},
                            {ASLSM_InitialDisplayID, viewer.modeId},
                            {ASLSM_InitialDisplayDepth, viewer.screenDepth},
                            {ASLSM_DoDepth, TRUE},
                            {TAG_DONE, 0}};
    if (!AslRequest(record->screenModeRequester, tags)) return IoErr() == 0 ? 1 : 0;
    const auto *chosen = static_cast<const ScreenModeRequester *>(record->screenModeRequester);
    viewer.modeId = chosen->sm_DisplayID;
    viewer.screenDepth = chosen->sm_DisplayDepth;
    showScreenModeName(record, record->dialog.window);
    return 1;
}

// The new font is used once the options are applied.
LONG selectFont(OptionsWindow *record) {
    ViewerOptions &viewer = *record->viewer;
    const FrozenParent frozen(record->parent);
    const TagItem tags[] = {{ASLFO_Window, reinterpret_cast<uintptr_t>(record->dialog.window)},
                            {ASLFO_SleepWindow, TRUE},
                            {ASLFO_MaxHeight, kLargestFontHeight},
                            {TAG_DONE, 0}};
    if (!AslRequest(record->fontRequester, tags)) return IoErr() == 0 ? 1 : 0;
    const auto *chosen = static_cast<const FontRequester *>(record->fontRequester);
    copyString(viewer.fontName, chosen->fo_Attr.ta_Name, kFontNameCapacity);
    viewer.fontSize = chosen->fo_Attr.ta_YSize;
    showFontText(record, record->dialog.window);
    return 1;
}

LONG selectCaFile(OptionsWindow *record) {
    ProtocolOptions &protocol = *record->protocol;
    const FrozenParent frozen(record->parent);
    // The requester starts where the file given lies.
    char drawer[kCaFileCapacity];
    copyString(drawer, protocol.caFile, kCaFileCapacity);
    drawer[PathPart(drawer) - drawer] = '\0';
    const TagItem tags[] = {{ASLFR_Window, reinterpret_cast<uintptr_t>(record->dialog.window)},
                            {ASLFR_SleepWindow, TRUE},
                            {ASLFR_TitleText, reinterpret_cast<uintptr_t>(getString(427, "Certificate authorities (PEM)"))},
                            {ASLFR_InitialDrawer, reinterpret_cast<uintptr_t>(drawer)},
                            {ASLFR_InitialFile, reinterpret_cast<uintptr_t>(FilePart(protocol.caFile))},
                            {TAG_DONE, 0}};
    if (!AslRequest(record->fileRequester, tags)) return IoErr() == 0 ? 1 : 0;
    const auto *chosen = static_cast<const FileRequester *>(record->fileRequester);
    char path[kCaFileCapacity];
    copyString(path, chosen->fr_Drawer != nullptr ? chosen->fr_Drawer : "", kCaFileCapacity);
    // A path too long for the option is not cut into another file's name.
    if (!AddPart(path, chosen->fr_File != nullptr ? chosen->fr_File : "", kCaFileCapacity)) return 1;
    copyString(protocol.caFile, path, kCaFileCapacity);
    setPageGadget(record, kPageMisc, kCaFileString, GTST_String, reinterpret_cast<uintptr_t>(protocol.caFile));
    return 1;
}
