// Opening and closing the options window, its pages, and the gadgets'
// values from the records it edits.
#include "gui/options_window.h"

#include <cstdio>

#include "base/resources.h"
#include "gui/dialog_strings.h"
#include "gui/dialog_window_open.h"
#include "gui/gui_context.h"
#include "gui/options_tables.h"
#include "gui/options_values.h"
#include "platform/intuition.h"

namespace {

constexpr LONG kMsgOptionsTitle = 24;

void setMainDisabled(OptionsWindow *record, UWORD id, bool disabled) {
    const TagItem tags[] = {{GA_Disabled, static_cast<uintptr_t>(disabled ? TRUE : FALSE)}, {TAG_DONE, 0}};
    GT_SetGadgetAttrsA(findGadget(optionsMainGadgets, id), record->dialog.window, nullptr, tags);
}

void freePages(OptionsWindow *record) {
    for (GadgetList *&list : record->pages) {
        freeGadgets(list);
        list = nullptr;
    }
}

}  // namespace

void initOptionsWindow(OptionsWindow *record) {
    *record = OptionsWindow{};
    initDialogWindow(&record->dialog);
    record->currentPage = kPageCodecs;
    record->shownPage = -1;
}

bool showOptionsWindow(GuiContext *context, ProtocolOptions *protocolEdit, ViewerOptions *viewerEdit) {
    OptionsWindow *record = &context->options;
    if (bringDialogForward(&record->dialog)) return true;
    record->parent = context->display.window;
    record->protocol = protocolEdit;
    record->viewer = viewerEdit;
    record->screenModeRequester = context->screenModeRequester;
    record->fontRequester = context->fontRequester;
    record->shownPage = -1;

    bool locked = false;
    bool highRes = true;
    Screen *screen = lockDialogScreen(context->display.window, &locked, &highRes);
    if (screen == nullptr) return false;
    const LONG innerHeight = layOutOptions(&context->dialogFont, highRes);
    const bool opened = openDialogWindow(&record->dialog, screen, context->sharedPort, kDialogScreenTitle,
                                         getString(kMsgOptionsTitle, "Options"), -1, -1, kOptionsInnerWidth,
                                         innerHeight, optionsMainGadgets, optionsMainDecorations);
    if (locked) UnlockPubScreen(nullptr, screen);
    if (!opened) return false;

    Window *window = record->dialog.window;
    for (LONG page = 0; page < kOptionsPageCount; ++page) {
        record->pages[page] = createGadgets(window, record->dialog.visualInfo, nullptr, optionsPageGadgets[page]);
        if (record->pages[page] == nullptr) {
            closeOptionsWindow(record);
            return false;
        }
    }
    showOptionValues(record);
    showScreenModeName(record, nullptr);
    showFontText(record, nullptr);
    showPage(record, record->currentPage);
    return true;
}

void closeOptionsWindow(OptionsWindow *record) {
    if (record->dialog.window != nullptr && record->shownPage >= 0) {
        removeGadgets(record->dialog.window, record->pages[record->shownPage]);
    }
    record->shownPage = -1;
    freePages(record);
    closeDialogWindow(&record->dialog);
}

void showPage(OptionsWindow *record, LONG page) {
    Window *window = record->dialog.window;
    if (window != nullptr) {
        if (record->shownPage >= 0) {
            setMainDisabled(record, static_cast<UWORD>(record->shownPage), false);
            removeGadgets(window, record->pages[record->shownPage]);
            record->shownPage = -1;
        }
        if (page >= 0 && page < kOptionsPageCount) {
            // The chosen page's button stays ghosted while its page is shown.
            setMainDisabled(record, static_cast<UWORD>(page), true);
            GadgetList *list = record->pages[page];
            addGadgets(window, list);
            record->shownPage = page;
            drawDecorations(window, record->dialog.visualInfo, optionsPageDecorations[page]);
            RefreshGList(list->first, window, nullptr, static_cast<LONG>(list->count));
            GT_RefreshWindow(window, nullptr);
        }
    }
    record->currentPage = page;
}

void refreshOptionsWindow(OptionsWindow *record) {
    if (record->dialog.window == nullptr) return;
    showOptionValues(record);
    showPage(record, record->currentPage);
}

void showScreenModeName(OptionsWindow *record, Window *) {
    NameInfo name{};
    if (GetDisplayInfoData(nullptr, reinterpret_cast<UBYTE *>(&name), sizeof name, DTAG_NAME, record->viewer->modeId) >
        0) {
        copyString(record->screenModeName, reinterpret_cast<const char *>(name.Name), kScreenModeNameCapacity);
    }
    setPageGadget(record, kPageDisplay, kScreenText, GTTX_Text, reinterpret_cast<uintptr_t>(record->screenModeName));
}

void showFontText(OptionsWindow *record, Window *) {
    std::snprintf(record->fontText, kFontTextCapacity, "%s/%ld", record->viewer->fontName,
                  static_cast<long>(record->viewer->fontSize));
    setPageGadget(record, kPageCustomize, kFontText, GTTX_Text, reinterpret_cast<uintptr_t>(record->fontText));
}
