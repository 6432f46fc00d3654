// Windows: each is one host window showing its own bitmap, frame included,
// stacked on its screen front to back.
#include <algorithm>
#include <cstring>

#include "intuition_private.h"

namespace {

std::vector<Window *> openWindows;
Window *active = nullptr;
const UBYTE *const kKeepTitle = reinterpret_cast<const UBYTE *>(~uintptr_t{0});

bool isBackdrop(const Window *window) { return (window->Flags & WFLG_BACKDROP) != 0; }

// The screen's layers follow its window order; backdrop windows stay behind
// all others.
void relink(ScreenRecord *screen) {
    auto &order = screen->windows;
    std::stable_partition(order.begin(), order.end(), [](Window *w) { return !isBackdrop(w); });
    Layer *previous = nullptr;
    for (Window *window : order) {
        Layer *layer = &recordOf(window)->layer;
        layer->front = previous;
        layer->back = nullptr;
        if (previous != nullptr) previous->back = layer;
        previous = layer;
    }
    screen->screen.LayerInfo.top_layer = order.empty() ? nullptr : &recordOf(order.front())->layer;
}

void placeInStack(Window *window, bool front) {
    ScreenRecord *screen = recordOf(window->WScreen);
    auto &order = screen->windows;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    if (front) {
        order.insert(order.begin(), window);
    } else {
        order.push_back(window);
    }
    relink(screen);
}

void setTitleText(std::string *store, UBYTE **field, CONST_STRPTR text) {
    if (reinterpret_cast<const UBYTE *>(text) == kKeepTitle) return;
    if (text == nullptr) {
        store->clear();
        *field = nullptr;
        return;
    }
    *store = text;
    *field = reinterpret_cast<UBYTE *>(const_cast<char *>(store->c_str()));
}

Screen *screenFor(const NewWindow *newWindow, const TagItem *tags) {
    auto *screen = reinterpret_cast<Screen *>(GetTagData(WA_CustomScreen, 0, tags));
    if (screen == nullptr) screen = reinterpret_cast<Screen *>(GetTagData(WA_PubScreen, 0, tags));
    if (screen == nullptr) {
        const auto *name = reinterpret_cast<CONST_STRPTR>(GetTagData(WA_PubScreenName, 0, tags));
        if (name != nullptr) {
            screen = LockPubScreen(name);
            UnlockPubScreen(name, screen);  // the window keeps it from closing from now on
            if (screen == nullptr && GetTagData(WA_PubScreenFallBack, FALSE, tags) == 0) return nullptr;
        }
    }
    if (screen == nullptr && newWindow != nullptr) screen = newWindow->Screen;
    return screen != nullptr ? screen : &desktopScreen()->screen;
}

ULONG flagsFrom(ULONG flags, const TagItem *tags) {
    struct BoolTag {
        Tag tag;
        ULONG flag;
    };
    static constexpr BoolTag kBoolTags[] = {
        {WA_SizeGadget, WFLG_SIZEGADGET},   {WA_DragBar, WFLG_DRAGBAR},       {WA_DepthGadget, WFLG_DEPTHGADGET},
        {WA_CloseGadget, WFLG_CLOSEGADGET}, {WA_Backdrop, WFLG_BACKDROP},     {WA_ReportMouse, WFLG_REPORTMOUSE},
        {WA_NoCareRefresh, WFLG_NOCAREREFRESH}, {WA_Borderless, WFLG_BORDERLESS}, {WA_Activate, WFLG_ACTIVATE},
        {WA_RMBTrap, WFLG_RMBTRAP},         {WA_SizeBRight, WFLG_SIZEBRIGHT}, {WA_SizeBBottom, WFLG_SIZEBBOTTOM},
        {WA_GimmeZeroZero, WFLG_GIMMEZEROZERO}, {WA_NewLookMenus, WFLG_NEWLOOKMENUS},
        {WA_SimpleRefresh, WFLG_SIMPLE_REFRESH},
    };
    flags = static_cast<ULONG>(GetTagData(WA_Flags, flags, tags));
    for (const BoolTag &entry : kBoolTags) {
        const TagItem *item = FindTagItem(entry.tag, tags);
        if (item == nullptr) continue;
        flags = item->ti_Data != 0 ? (flags | entry.flag) : (flags & ~entry.flag);
    }
    return flags & ~WFLG_WINDOWACTIVE;
}

LONG tagOr(Tag tag, LONG fallback, const TagItem *tags) {
    return static_cast<LONG>(static_cast<intptr_t>(GetTagData(tag, static_cast<uintptr_t>(fallback), tags)));
}

// Outer limits never go below what the frame itself needs.
void clampLimits(Window *window) {
    const WORD frameWidth = static_cast<WORD>(window->BorderLeft + window->BorderRight + 1);
    const WORD frameHeight = static_cast<WORD>(window->BorderTop + window->BorderBottom + 1);
    window->MinWidth = std::max(window->MinWidth, frameWidth);
    window->MinHeight = std::max(window->MinHeight, frameHeight);
}

void showWhole(WindowRecord *record) { presentWindow(record, {nullptr, 0, true}); }

BitMap *pictureFor(const Window *window, int width, int height) {
    BitMap *friendMap = window->WScreen->RastPort.BitMap;
    BitMap *bitMap = AllocBitMap(static_cast<ULONG>(width), static_cast<ULONG>(height), friendMap->Depth,
                                 BMF_CLEAR | BMF_MINPLANES, friendMap);
    if (bitMap != nullptr) bitMap->Colors = window->WScreen->ViewPort.ColorMap;
    return bitMap;
}

void freeRecord(WindowRecord *record) {
    forgetVideoLayer(record);
    FreeBitMap(record->bitMap);
    delete record;
}

}  // namespace

bool windowIsOpen(const Window *window) {
    return window != nullptr && std::find(openWindows.begin(), openWindows.end(), window) != openWindows.end();
}

Window *activeWindow() { return active; }

void setActiveWindow(Window *window) {
    if (window == active) return;
    Window *previous = active;
    active = window;
    if (previous != nullptr) {
        previous->Flags &= ~WFLG_WINDOWACTIVE;
        drawFrame(previous);
        postMessage(previous, IDCMP_INACTIVEWINDOW, 0, currentQualifiers(), nullptr);
        refreshScreenTitle(recordOf(previous->WScreen));
    }
    if (window != nullptr) {
        window->Flags |= WFLG_WINDOWACTIVE;
        drawFrame(window);
        postMessage(window, IDCMP_ACTIVEWINDOW, 0, currentQualifiers(), nullptr);
        refreshScreenTitle(recordOf(window->WScreen));
    }
}

Window *OpenWindowTagList(const NewWindow *newWindow, const TagItem *tags) {
    Screen *screen = screenFor(newWindow, tags);
    if (screen == nullptr || screen->RastPort.BitMap == nullptr) return nullptr;
    auto *record = new WindowRecord{};
    Window *window = &record->window;
    window->WScreen = screen;
    window->Flags = flagsFrom(newWindow != nullptr ? newWindow->Flags : 0, tags);
    window->IDCMPFlags = static_cast<ULONG>(GetTagData(WA_IDCMP, newWindow != nullptr ? newWindow->IDCMPFlags : 0, tags));
    setTitleText(&record->title, &window->Title,
                 reinterpret_cast<CONST_STRPTR>(GetTagData(WA_Title, newWindow != nullptr ? reinterpret_cast<uintptr_t>(newWindow->Title) : 0, tags)));
    if (const TagItem *item = FindTagItem(WA_ScreenTitle, tags)) {
        setTitleText(&record->screenTitle, &window->ScreenTitle, reinterpret_cast<CONST_STRPTR>(item->ti_Data));
        record->screenTitleSet = true;
    }
    window->DetailPen = static_cast<UBYTE>(GetTagData(WA_DetailPen, 0, tags));
    window->BlockPen = static_cast<UBYTE>(GetTagData(WA_BlockPen, 1, tags));
    computeBorders(window);

    const LONG frameWidth = window->BorderLeft + window->BorderRight;
    const LONG frameHeight = window->BorderTop + window->BorderBottom;
    LONG left = tagOr(WA_Left, newWindow != nullptr ? newWindow->LeftEdge : 0, tags);
    LONG top = tagOr(WA_Top, newWindow != nullptr ? newWindow->TopEdge : 0, tags);
    LONG width = tagOr(WA_Width, newWindow != nullptr ? newWindow->Width : screen->Width - left, tags);
    LONG height = tagOr(WA_Height, newWindow != nullptr ? newWindow->Height : screen->Height - top, tags);
    if (FindTagItem(WA_InnerWidth, tags) != nullptr) width = tagOr(WA_InnerWidth, 0, tags) + frameWidth;
    if (FindTagItem(WA_InnerHeight, tags) != nullptr) height = tagOr(WA_InnerHeight, 0, tags) + frameHeight;
    // What does not fit the screen moves in, and shrinks only when it must.
    width = std::max<LONG>(std::min<LONG>(width, screen->Width), frameWidth + 1);
    height = std::max<LONG>(std::min<LONG>(height, screen->Height), frameHeight + 1);
    left = std::max<LONG>(0, std::min<LONG>(left, screen->Width - width));
    top = std::max<LONG>(0, std::min<LONG>(top, screen->Height - height));
    window->LeftEdge = static_cast<WORD>(left);
    window->TopEdge = static_cast<WORD>(top);
    window->Width = static_cast<WORD>(width);
    window->Height = static_cast<WORD>(height);
    window->GZZWidth = static_cast<WORD>(width - frameWidth);
    window->GZZHeight = static_cast<WORD>(height - frameHeight);
    // A limit of 0 is the opening size.
    window->MinWidth = static_cast<WORD>(tagOr(WA_MinWidth, newWindow != nullptr ? newWindow->MinWidth : 0, tags));
    window->MinHeight = static_cast<WORD>(tagOr(WA_MinHeight, newWindow != nullptr ? newWindow->MinHeight : 0, tags));
    window->MaxWidth = static_cast<UWORD>(GetTagData(WA_MaxWidth, newWindow != nullptr ? newWindow->MaxWidth : 0, tags));
    window->MaxHeight = static_cast<UWORD>(GetTagData(WA_MaxHeight, newWindow != nullptr ? newWindow->MaxHeight : 0, tags));
    if (window->MinWidth == 0) window->MinWidth = window->Width;
    if (window->MinHeight == 0) window->MinHeight = window->Height;
    if (window->MaxWidth == 0) window->MaxWidth = static_cast<UWORD>(window->Width);
    if (window->MaxHeight == 0) window->MaxHeight = static_cast<UWORD>(window->Height);
    clampLimits(window);

    record->bitMap = pictureFor(window, width, height);
    if (record->bitMap == nullptr) {
        freeRecord(record);
        return nullptr;
    }
    InitRastPort(&record->rastPort);
    record->rastPort.BitMap = record->bitMap;
    SetFont(&record->rastPort, recordOf(screen)->font);
    window->RPort = &record->rastPort;
    window->BorderRPort = &record->rastPort;
    window->IFont = recordOf(screen)->font;
    record->layer.Window = window;
    window->WLayer = &record->layer;

    window->UserPort = reinterpret_cast<MsgPort *>(GetTagData(WA_UserPort, 0, tags));
    if (window->UserPort == nullptr && window->IDCMPFlags != 0) {
        window->UserPort = CreateMsgPort();
        record->ownPort = window->UserPort != nullptr;
        if (!record->ownPort) {
            freeRecord(record);
            return nullptr;
        }
    }

    const std::string hostTitle = utf8FromLatin1Text(window->Title != nullptr ? record->title.c_str() : "");
    HostWindowSpec spec{left + screen->LeftEdge, top + screen->TopEdge, static_cast<int>(width),
                        static_cast<int>(height), hostTitle.c_str(), false, record, false};
    record->host = host().openWindow != nullptr ? host().openWindow(spec) : nullptr;
    if (record->host == nullptr) {
        if (record->ownPort) DeleteMsgPort(window->UserPort);
        freeRecord(record);
        return nullptr;
    }

    auto *gadgets = reinterpret_cast<Gadget *>(GetTagData(WA_Gadgets, newWindow != nullptr ? reinterpret_cast<uintptr_t>(newWindow->FirstGadget) : 0, tags));
    if (gadgets != nullptr) AddGList(window, gadgets, static_cast<UWORD>(~0), -1, nullptr);

    ScreenRecord *screenRecord = recordOf(screen);
    window->NextWindow = screen->FirstWindow;
    screen->FirstWindow = window;
    screenRecord->windows.insert(screenRecord->windows.begin(), window);
    relink(screenRecord);
    openWindows.push_back(window);

    // The frame first, the inside as asked: left alone, or the screen's
    // background.
    const auto *backFill = reinterpret_cast<const Hook *>(GetTagData(WA_BackFill, 0, tags));
    if (backFill != LAYERS_NOBACKFILL) {
        SetAPen(window->RPort, kPenBackground);
        RectFill(window->RPort, 0, 0, width - 1, height - 1);
    }
    drawFrame(window);
    drawInnerGadgets(window);
    showWhole(record);
    restackScreen(screenRecord);
    if (window->Flags & WFLG_ACTIVATE) ActivateWindow(window);
    return window;
}

void CloseWindow(Window *window) {
    if (!windowIsOpen(window)) return;
    WindowRecord *record = recordOf(window);
    const bool wasActive = active == window;
    if (wasActive) {
        window->Flags &= ~WFLG_WINDOWACTIVE;
        active = nullptr;
        refreshScreenTitle(recordOf(window->WScreen));
    }
    abortActiveGadget(window);
    presentAll();
    dropMessages(window);
    if (record->ownPort) DeleteMsgPort(window->UserPort);
    window->UserPort = nullptr;

    ScreenRecord *screen = recordOf(window->WScreen);
    screen->windows.erase(std::remove(screen->windows.begin(), screen->windows.end(), window), screen->windows.end());
    relink(screen);
    for (Window **link = &window->WScreen->FirstWindow; *link != nullptr; link = &(*link)->NextWindow) {
        if (*link == window) {
            *link = window->NextWindow;
            break;
        }
    }
    openWindows.erase(std::remove(openWindows.begin(), openWindows.end(), window), openWindows.end());
    // The keyboard stays with the program: the window now in front takes it,
    // before the host window goes and takes the host's focus with it.
    if (wasActive && !screen->windows.empty()) {
        Window *next = screen->windows.front();
        setActiveWindow(next);
        focusHostWindow(next);
    }
    if (host().closeWindow != nullptr) host().closeWindow(record->host);
    freeRecord(record);
    presentAll();
}

BOOL ModifyIDCMP(Window *window, ULONG flags) {
    if (!windowIsOpen(window)) return FALSE;
    WindowRecord *record = recordOf(window);
    if (flags != 0 && window->UserPort == nullptr) {
        window->UserPort = CreateMsgPort();
        if (window->UserPort == nullptr) return FALSE;
        record->ownPort = true;
    } else if (flags == 0 && record->ownPort) {
        dropMessages(window);
        DeleteMsgPort(window->UserPort);
        window->UserPort = nullptr;
        record->ownPort = false;
    }
    window->IDCMPFlags = flags;
    return TRUE;
}

void SetWindowTitles(Window *window, CONST_STRPTR windowTitle, CONST_STRPTR screenTitle) {
    if (!windowIsOpen(window)) return;
    WindowRecord *record = recordOf(window);
    if (reinterpret_cast<const UBYTE *>(windowTitle) != kKeepTitle) {
        setTitleText(&record->title, &window->Title, windowTitle);
        drawFrame(window);
        if (host().setWindowTitle != nullptr) {
            host().setWindowTitle(record->host, utf8FromLatin1Text(record->title.c_str()).c_str());
        }
    }
    if (reinterpret_cast<const UBYTE *>(screenTitle) != kKeepTitle) {
        setTitleText(&record->screenTitle, &window->ScreenTitle, screenTitle);
        record->screenTitleSet = true;
        refreshScreenTitle(recordOf(window->WScreen));
    }
}

BOOL WindowLimits(Window *window, LONG minWidth, LONG minHeight, ULONG maxWidth, ULONG maxHeight) {
    if (!windowIsOpen(window)) return FALSE;
    if (minWidth != 0) window->MinWidth = static_cast<WORD>(std::min<LONG>(minWidth, 0x7FFF));
    if (minHeight != 0) window->MinHeight = static_cast<WORD>(std::min<LONG>(minHeight, 0x7FFF));
    if (maxWidth != 0) window->MaxWidth = static_cast<UWORD>(std::min<ULONG>(maxWidth, 0xFFFF));
    if (maxHeight != 0) window->MaxHeight = static_cast<UWORD>(std::min<ULONG>(maxHeight, 0xFFFF));
    clampLimits(window);
    // Limits that leave out the window's present size do not take.
    return window->Width >= window->MinWidth && window->Height >= window->MinHeight &&
           window->Width <= window->MaxWidth && window->Height <= window->MaxHeight;
}

void ChangeWindowBox(Window *window, LONG left, LONG top, LONG width, LONG height) {
    if (!windowIsOpen(window)) return;
    const Screen *screen = window->WScreen;
    width = std::max<LONG>(std::min<LONG>(width, screen->Width), window->BorderLeft + window->BorderRight + 1);
    height = std::max<LONG>(std::min<LONG>(height, screen->Height), window->BorderTop + window->BorderBottom + 1);
    left = std::max<LONG>(0, std::min<LONG>(left, screen->Width - width));
    top = std::max<LONG>(0, std::min<LONG>(top, screen->Height - height));
    if (left != window->LeftEdge || top != window->TopEdge) {
        window->LeftEdge = static_cast<WORD>(left);
        window->TopEdge = static_cast<WORD>(top);
        if (host().moveWindow != nullptr) {
            host().moveWindow(recordOf(window)->host, left + screen->LeftEdge, top + screen->TopEdge);
        }
    }
    if (width != window->Width || height != window->Height) {
        if (host().resizeWindow != nullptr) host().resizeWindow(recordOf(window)->host, width, height);
        applyWindowSize(window, width, height);
    }
    postMessage(window, IDCMP_CHANGEWINDOW, 0, currentQualifiers(), nullptr);
}

void MoveWindow(Window *window, LONG dx, LONG dy) {
    if (windowIsOpen(window)) ChangeWindowBox(window, window->LeftEdge + dx, window->TopEdge + dy, window->Width, window->Height);
}

void applyWindowSize(Window *window, int width, int height) {
    WindowRecord *record = recordOf(window);
    if (width == window->Width && height == window->Height) return;
    BitMap *picture = pictureFor(window, width, height);
    if (picture == nullptr) return;  // keeps the old picture; the host shows what fits
    // The inside the program drew stays where it was; the old frame does not.
    const int keepWidth = std::min<int>(width, window->Width) - window->BorderLeft - window->BorderRight;
    const int keepHeight = std::min<int>(height, window->Height) - window->BorderTop - window->BorderBottom;
    const ULONG bytesPerPixel = record->bitMap->PixelFormat == picture->PixelFormat && picture->Width > 0
                                    ? picture->BytesPerRow / picture->Width
                                    : 0;
    for (int row = 0; bytesPerPixel > 0 && keepWidth > 0 && row < keepHeight; ++row) {
        const size_t offset = static_cast<size_t>(window->BorderLeft) * bytesPerPixel;
        std::memcpy(picture->Memory + static_cast<size_t>(row + window->BorderTop) * picture->BytesPerRow + offset,
                    record->bitMap->Memory + static_cast<size_t>(row + window->BorderTop) * record->bitMap->BytesPerRow + offset,
                    static_cast<size_t>(keepWidth) * bytesPerPixel);
    }
    FreeBitMap(record->bitMap);
    record->bitMap = picture;
    record->rastPort.BitMap = picture;
    window->Width = static_cast<WORD>(width);
    window->Height = static_cast<WORD>(height);
    window->GZZWidth = static_cast<WORD>(width - window->BorderLeft - window->BorderRight);
    window->GZZHeight = static_cast<WORD>(height - window->BorderTop - window->BorderBottom);
    drawFrame(window);
    drawInnerGadgets(window);
    showWhole(record);
    postMessage(window, IDCMP_NEWSIZE, 0, currentQualifiers(), nullptr);
}

void focusHostWindow(Window *window) {
    if (host().focusWindow != nullptr && windowIsOpen(window)) host().focusWindow(recordOf(window)->host);
}

void ActivateWindow(Window *window) {
    if (!windowIsOpen(window)) return;
    setActiveWindow(window);
    if (host().raiseWindow != nullptr && !isBackdrop(window)) {
        // Taking the focus raises the window on most desktops; keep our
        // stacking in step with that.
        placeInStack(window, true);
        restackScreen(recordOf(window->WScreen));
    }
}

void WindowToFront(Window *window) {
    if (!windowIsOpen(window)) return;
    placeInStack(window, true);
    restackScreen(recordOf(window->WScreen));
}

void WindowToBack(Window *window) {
    if (!windowIsOpen(window)) return;
    placeInStack(window, false);
    ScreenRecord *screen = recordOf(window->WScreen);
    if (screen->desktop && host().lowerWindow != nullptr) {
        host().lowerWindow(recordOf(window)->host);
    } else {
        restackScreen(screen);
    }
}

void RefreshWindowFrame(Window *window) {
    if (!windowIsOpen(window)) return;
    drawFrame(window);
    drawInnerGadgets(window);
}

UWORD AddGList(Window *window, Gadget *gadget, UWORD position, WORD count, void *) {
    if (!windowIsOpen(window) || gadget == nullptr) return static_cast<UWORD>(~0);
    Gadget *last = gadget;
    for (WORD n = 1; last->NextGadget != nullptr && (count < 0 || n < count); ++n) last = last->NextGadget;
    Gadget **link = &window->FirstGadget;
    UWORD at = 0;
    while (*link != nullptr && at < position) {
        link = &(*link)->NextGadget;
        ++at;
    }
    last->NextGadget = *link;
    *link = gadget;
    if (windowIsOpen(window)) drawGadgets(window, gadget, count);
    return at;
}

UWORD RemoveGList(Window *window, Gadget *gadget, WORD count) {
    if (!windowIsOpen(window) || gadget == nullptr) return static_cast<UWORD>(~0);
    Gadget **link = &window->FirstGadget;
    UWORD at = 0;
    while (*link != nullptr && *link != gadget) {
        link = &(*link)->NextGadget;
        ++at;
    }
    if (*link == nullptr) return static_cast<UWORD>(~0);
    Gadget *last = gadget;
    WindowRecord *record = recordOf(window);
    for (WORD n = 1;; ++n) {
        if (last == record->activeGadget || last == record->pressedGadget) abortActiveGadget(window);
        if (last->NextGadget == nullptr || (count >= 0 && n >= count)) break;
        last = last->NextGadget;
    }
    *link = last->NextGadget;
    last->NextGadget = nullptr;
    return at;
}

void presentAll() {
    collectReplies();
    presentScreens();
    for (Window *window : openWindows) presentWindow(recordOf(window), {nullptr, 0, false});
}

std::vector<HostBox> boxesToShow(BitMap *bitMap, const ShownBoxes &shown) {
    std::vector<HostBox> boxes;
    DamageBox drawn;
    const bool drawnElse = takeBitMapDamage(bitMap, &drawn);
    if (bitMap == nullptr) return boxes;
    const int width = static_cast<int>(bitMap->Width), height = static_cast<int>(bitMap->Rows);
    if (shown.whole) {
        boxes.push_back({0, 0, width, height});
        return boxes;
    }
    boxes.reserve(shown.count + 1);
    auto add = [&](const DamageBox &box) {
        HostBox cut{box.x, box.y, box.width, box.height};
        if (clipHostBox(&cut, width, height)) boxes.push_back(cut);
    };
    for (ULONG i = 0; i < shown.count; ++i) add(shown.named[i]);
    if (drawnElse) add(drawn);
    return boxes;
}

void presentBitMap(HostWindow *window, BitMap *bitMap, const ShownBoxes &shown) {
    const std::vector<HostBox> boxes = boxesToShow(bitMap, shown);
    if (host().showBitMap == nullptr || boxes.empty()) return;
    host().showBitMap(window, bitMap, boxes.data(), static_cast<int>(boxes.size()));
}

void showRastPortBoxes(RastPort *rastPort, const DamageBox *boxes, ULONG count) {
    BitMap *bitMap = rastPort != nullptr ? rastPort->BitMap : nullptr;
    if (bitMap == nullptr) return;
    for (Window *window : openWindows) {
        if (recordOf(window)->bitMap == bitMap) {
            presentWindow(recordOf(window), {boxes, count, false});
            return;
        }
    }
    presentScreenBitMap(bitMap, {boxes, count, false});
}

void hostFrame() { presentAll(); }
