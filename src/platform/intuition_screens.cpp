// Screens: the host desktop as the default public screen, and own screens as
// full-screen host windows with their public names.
#include <algorithm>
#include <cstring>

#include "cybergraphics.h"
#include "intuition_private.h"

namespace {

// The system font as an Amiga size; the screen's TextAttr then tells the
// height it really has here, which the title bars and borders follow.
constexpr UWORD kSystemFontSize = 8;
// Without a face the bars keep the Amiga's own height.
constexpr UWORD kFallbackFontHeight = 8;
constexpr ULONG kMaxDepth = 32;

// The frame pens: grey, black, white and the blue of active title bars.
constexpr ULONG kFrameColours[4] = {0xAAAAAA, 0x000000, 0xFFFFFF, 0x6688BB};

List publicScreens;
std::vector<ScreenRecord *> ownScreens;
bool listReady = false;

List *screenList() {
    if (!listReady) {
        NewList(&publicScreens);
        listReady = true;
    }
    return &publicScreens;
}

void setFramePens(ColorMap *colours) {
    for (ULONG pen = 0; pen < 4 && pen < colours->Count; ++pen) {
        const ULONG c = kFrameColours[pen];
        (void)ObtainPen(colours, static_cast<LONG>(pen), ((c >> 16) & 0xFF) * 0x01010101UL,
                        ((c >> 8) & 0xFF) * 0x01010101UL, (c & 0xFF) * 0x01010101UL, 0);
    }
}

void setUpMetrics(ScreenRecord *record) {
    Screen &screen = record->screen;
    screen.BarVBorder = 1;
    screen.BarHBorder = 5;
    screen.WBorTop = 2;
    screen.WBorLeft = 4;
    screen.WBorRight = 4;
    screen.WBorBottom = 2;
    record->fontAttr = {"topaz.font", kSystemFontSize, FS_NORMAL, FPF_ROMFONT};
    screen.Font = &record->fontAttr;
    record->font = OpenFont(&record->fontAttr);
    record->fontAttr.ta_YSize = record->font != nullptr ? record->font->tf_YSize : kFallbackFontHeight;
    screen.BarHeight = static_cast<BYTE>(record->fontAttr.ta_YSize + 2);
    InitRastPort(&screen.RastPort);
    SetFont(&screen.RastPort, record->font);
}

void listScreen(ScreenRecord *record, const char *name, UWORD flags) {
    record->publicName = name;
    record->node.psn_Node.ln_Name = const_cast<char *>(record->publicName.c_str());
    record->node.psn_Screen = &record->screen;
    record->node.psn_Flags = flags;
    AddTail(screenList(), &record->node.psn_Node);
    record->listed = true;
}

ScreenRecord *findPublic(const char *name) {
    for (Node *node = screenList()->lh_Head; node->ln_Succ != nullptr; node = node->ln_Succ) {
        if (std::strcmp(node->ln_Name, name) == 0) return reinterpret_cast<ScreenRecord *>(
                                                         reinterpret_cast<PubScreenNode *>(node)->psn_Screen);
    }
    return nullptr;
}

void storeError(const TagItem *tags, ULONG error) {
    auto *code = reinterpret_cast<ULONG *>(GetTagData(SA_ErrorCode, 0, tags));
    if (code != nullptr) *code = error;
}

void freeScreenRecord(ScreenRecord *record) {
    CloseFont(record->font);
    if (record->screen.RastPort.BitMap != nullptr) FreeBitMap(record->screen.RastPort.BitMap);
    FreeColorMap(record->screen.ViewPort.ColorMap);
    delete record;
}

}  // namespace

ScreenRecord *desktopScreen() {
    static ScreenRecord *desktop = nullptr;
    if (desktop != nullptr) return desktop;
    desktop = new ScreenRecord{};
    desktop->desktop = true;
    int width = 1024, height = 768;
    if (host().displaySize != nullptr) host().displaySize(&width, &height);
    Screen &screen = desktop->screen;
    screen.Width = static_cast<WORD>(std::min(width, 0x7FFF));
    screen.Height = static_cast<WORD>(std::min(height, 0x7FFF));
    screen.Flags = WBENCHSCREEN | PUBLICSCREEN | SHOWTITLE;
    setUpMetrics(desktop);
    screen.ViewPort.ColorMap = GetColorMap(256);
    if (screen.ViewPort.ColorMap != nullptr) setFramePens(screen.ViewPort.ColorMap);
    // The desktop's pixels are not ours to draw: a bitmap record that only
    // tells what kind of pixels its windows have.
    auto *bitMap = static_cast<BitMap *>(AllocVec(sizeof(BitMap), MEMF_CLEAR));
    if (bitMap != nullptr) {
        bitMap->Width = static_cast<ULONG>(width);
        bitMap->Rows = static_cast<ULONG>(height);
        bitMap->BytesPerRow = bitMap->Width * 4;
        bitMap->Depth = 24;
        bitMap->PixelFormat = PIXFMT_ARGB32;
        bitMap->Flags = BMF_DISPLAYABLE;
        bitMap->Colors = screen.ViewPort.ColorMap;
    }
    screen.RastPort.BitMap = bitMap;
    screen.BitMap = bitMap;
    desktop->defaultTitle = desktop->title = "Workbench Screen";
    screen.DefaultTitle = reinterpret_cast<UBYTE *>(const_cast<char *>(desktop->defaultTitle.c_str()));
    screen.Title = screen.DefaultTitle;
    listScreen(desktop, "Workbench", 0);
    return desktop;
}

Screen *LockPubScreen(CONST_STRPTR name) {
    desktopScreen();
    ScreenRecord *record = name == nullptr ? desktopScreen() : findPublic(name);
    if (record != nullptr && record->desktop && host().displaySize != nullptr) {
        // The desktop follows the host display, which may have changed its mode.
        int width = 0, height = 0;
        host().displaySize(&width, &height);
        record->screen.Width = static_cast<WORD>(std::clamp(width, 1, 0x7FFF));
        record->screen.Height = static_cast<WORD>(std::clamp(height, 1, 0x7FFF));
    }
    if (record == nullptr || (record->node.psn_Flags & PSNF_PRIVATE)) return nullptr;
    ++record->visitors;
    record->node.psn_VisitorCount = static_cast<WORD>(record->visitors);
    return &record->screen;
}

void UnlockPubScreen(CONST_STRPTR, Screen *screen) {
    if (screen == nullptr) return;
    ScreenRecord *record = recordOf(screen);
    if (record->visitors > 0) --record->visitors;
    record->node.psn_VisitorCount = static_cast<WORD>(record->visitors);
}

List *LockPubScreenList() {
    desktopScreen();
    Forbid();
    return screenList();
}

void UnlockPubScreenList() { Permit(); }

UWORD PubScreenStatus(Screen *screen, UWORD statusFlags) {
    if (screen == nullptr) return 0;
    ScreenRecord *record = recordOf(screen);
    const UWORD old = record->node.psn_Flags;
    record->node.psn_Flags = static_cast<UWORD>((old & ~PSNF_PRIVATE) | (statusFlags & PSNF_PRIVATE));
    return old;
}

Screen *OpenScreenTagList(const NewWindow *, const TagItem *tags) {
    storeError(tags, 0);
    ScreenRecord *desktop = desktopScreen();
    const ULONG depth = static_cast<ULONG>(GetTagData(SA_Depth, desktop->screen.BitMap->Depth, tags));
    // A mode asked for must be one of the host's, deep enough for the screen.
    ULONG modeDepth = kMaxDepth;
    if (const TagItem *mode = FindTagItem(SA_DisplayID, tags)) {
        modeDepth = displayModeDepth(static_cast<ULONG>(mode->ti_Data));
        if (modeDepth == 0) {
            storeError(tags, OSERR_UNKNOWNMODE);
            return nullptr;
        }
    }
    if (depth == 0 || depth > kMaxDepth || depth > modeDepth) {
        storeError(tags, OSERR_TOODEEP);
        return nullptr;
    }
    const auto *pubName = reinterpret_cast<const char *>(GetTagData(SA_PubName, 0, tags));
    if (pubName != nullptr && findPublic(pubName) != nullptr) {
        storeError(tags, OSERR_PUBNOTUNIQUE);
        return nullptr;
    }
    const LONG width = static_cast<LONG>(GetTagData(SA_Width, static_cast<uintptr_t>(desktop->screen.Width), tags));
    const LONG height =
        static_cast<LONG>(GetTagData(SA_Height, static_cast<uintptr_t>(desktop->screen.Height), tags));
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
        storeError(tags, OSERR_NOTAVAILABLE);
        return nullptr;
    }

    // The monitor shows the screen in its mode: the mode's size, or the
    // desktop's when no mode was named.
    int desktopWidth = desktop->screen.Width, desktopHeight = desktop->screen.Height;
    if (host().displaySize != nullptr) host().displaySize(&desktopWidth, &desktopHeight);
    LONG modeWidth = desktopWidth, modeHeight = desktopHeight;
    if (const TagItem *mode = FindTagItem(SA_DisplayID, tags))
        (void)displayModeSize(static_cast<ULONG>(mode->ti_Data), &modeWidth, &modeHeight);

    auto *record = new ScreenRecord{};
    Screen &screen = record->screen;
    screen.Width = static_cast<WORD>(width);
    screen.Height = static_cast<WORD>(height);
    screen.Flags = static_cast<UWORD>(GetTagData(SA_Type, CUSTOMSCREEN, tags));
    setUpMetrics(record);
    const auto *title = reinterpret_cast<const char *>(GetTagData(SA_Title, 0, tags));
    record->defaultTitle = record->title = title != nullptr ? title : "";
    HostWindowSpec spec{0, 0, modeWidth, modeHeight, nullptr, true, record, false};
    const std::string hostTitle = utf8FromLatin1Text(record->defaultTitle.c_str());
    spec.title = hostTitle.c_str();
    record->host = host().openWindow != nullptr ? host().openWindow(spec) : nullptr;
    if (record->host == nullptr) {
        freeScreenRecord(record);
        storeError(tags, OSERR_NOMONITOR);
        return nullptr;
    }
    int shownWidth = modeWidth, shownHeight = modeHeight;
    if (host().windowSize != nullptr) host().windowSize(record->host, &shownWidth, &shownHeight);
    record->shownWidth = std::max(shownWidth, 1);
    record->shownHeight = std::max(shownHeight, 1);
    record->autoScroll = GetTagData(SA_AutoScroll, FALSE, tags) != 0;

    // Colour-mapped screens have as many pens as their depth gives; true-colour
    // ones keep a map too, for the pens drawn with (frames, gadgets). The
    // bitmap reaches as far as the monitor shows, black past the screen.
    screen.ViewPort.ColorMap = GetColorMap(depth <= 8 ? 1UL << depth : 256);
    BitMap *bitMap = AllocBitMap(static_cast<ULONG>(std::max<LONG>(width, shownWidth)),
                                 static_cast<ULONG>(std::max<LONG>(height, shownHeight)), depth <= 8 ? depth : 24,
                                 BMF_CLEAR | BMF_DISPLAYABLE, nullptr);
    if (screen.ViewPort.ColorMap == nullptr || bitMap == nullptr) {
        FreeBitMap(bitMap);
        host().closeWindow(record->host);
        freeScreenRecord(record);
        storeError(tags, OSERR_NOMEM);
        return nullptr;
    }
    setFramePens(screen.ViewPort.ColorMap);
    bitMap->Colors = screen.ViewPort.ColorMap;
    screen.RastPort.BitMap = bitMap;
    screen.BitMap = bitMap;

    screen.DefaultTitle = reinterpret_cast<UBYTE *>(const_cast<char *>(record->defaultTitle.c_str()));
    screen.Title = reinterpret_cast<UBYTE *>(const_cast<char *>(record->title.c_str()));
    record->showTitle = GetTagData(SA_ShowTitle, TRUE, tags) != 0 && GetTagData(SA_Quiet, FALSE, tags) == 0;
    if (record->showTitle) screen.Flags |= SHOWTITLE;
    if (host().grabInput != nullptr) host().grabInput(record->host, true);

    SetAPen(&screen.RastPort, kPenShadow);
    RectFill(&screen.RastPort, 0, 0, static_cast<LONG>(bitMap->Width) - 1, static_cast<LONG>(bitMap->Rows) - 1);
    SetAPen(&screen.RastPort, kPenBackground);
    RectFill(&screen.RastPort, 0, 0, width - 1, height - 1);
    drawScreenBar(record);
    // Public screens open private; the owner makes them public when ready.
    if (pubName != nullptr) listScreen(record, pubName, PSNF_PRIVATE);
    ownScreens.push_back(record);
    presentAll();
    return &screen;
}

BOOL CloseScreen(Screen *screen) {
    if (screen == nullptr) return TRUE;
    ScreenRecord *record = recordOf(screen);
    if (record->desktop || !record->windows.empty() || record->visitors > 0) return FALSE;
    if (record->listed) Remove(&record->node.psn_Node);
    ownScreens.erase(std::remove(ownScreens.begin(), ownScreens.end(), record), ownScreens.end());
    if (host().closeWindow != nullptr) host().closeWindow(record->host);
    freeScreenRecord(record);
    return TRUE;
}

void restackScreen(ScreenRecord *record) {
    if (host().raiseWindow == nullptr) return;
    if (record->host != nullptr) host().raiseWindow(record->host, false);
    // Raising each from the back leaves them in the screen's order on top.
    for (auto it = record->windows.rbegin(); it != record->windows.rend(); ++it) {
        host().raiseWindow(recordOf(*it)->host, *it == activeWindow());
    }
}

namespace {

// How far a screen of size reaches past a monitor of shown, with the
// pointer at position of it.
WORD panFor(int position, int size, int shown) {
    if (size <= shown || shown < 2) return 0;
    const int clamped = std::clamp(position, 0, shown - 1);
    return static_cast<WORD>(-(int64_t{clamped} * (size - shown) / (shown - 1)));
}

}  // namespace

void panScreen(ScreenRecord *record, int displayX, int displayY) {
    if (record->desktop || !record->autoScroll) return;
    Screen &screen = record->screen;
    const WORD left = panFor(displayX, screen.Width, record->shownWidth);
    const WORD top = panFor(displayY, screen.Height, record->shownHeight);
    if (left == screen.LeftEdge && top == screen.TopEdge) return;
    screen.LeftEdge = left;
    screen.TopEdge = top;
    if (host().moveWindow == nullptr) return;
    for (Window *window : record->windows)
        host().moveWindow(recordOf(window)->host, window->LeftEdge + left, window->TopEdge + top);
}

void drawScreenBar(ScreenRecord *record) {
    if (record->desktop || !record->showTitle) return;
    Screen &screen = record->screen;
    RastPort *rastPort = &screen.RastPort;
    SetAPen(rastPort, kPenShine);
    RectFill(rastPort, 0, 0, screen.Width - 1, screen.BarHeight - 1);
    SetAPen(rastPort, kPenShadow);
    RectFill(rastPort, 0, screen.BarHeight, screen.Width - 1, screen.BarHeight);
    if (rastPort->Font != nullptr) {
        SetDrMd(rastPort, JAM1);
        SetBPen(rastPort, kPenShine);  // the bar's colour, for the glyphs' edges
        Move(rastPort, screen.BarHBorder, screen.BarVBorder + rastPort->Font->tf_Baseline);
        Text(rastPort, record->title.c_str(), static_cast<ULONG>(record->title.size()));
    }
}

void refreshScreenTitle(ScreenRecord *record) {
    Window *active = activeWindow();
    std::string title = record->defaultTitle;
    if (active != nullptr && active->WScreen == &record->screen) {
        const WindowRecord *window = recordOf(active);
        if (window->screenTitleSet) title = window->screenTitle;
    }
    if (title == record->title) return;
    record->title = title;
    record->screen.Title = reinterpret_cast<UBYTE *>(const_cast<char *>(record->title.c_str()));
    drawScreenBar(record);
}

void presentScreens() {
    for (ScreenRecord *record : ownScreens)
        presentBitMap(record->host, record->screen.RastPort.BitMap, {nullptr, 0, false});
}

void presentScreenBitMap(BitMap *bitMap, const ShownBoxes &shown) {
    for (ScreenRecord *record : ownScreens) {
        if (record->screen.RastPort.BitMap == bitMap) {
            presentBitMap(record->host, bitMap, shown);
            return;
        }
    }
}
