#include "display/scroll_bars.h"

#include <array>

#include "display/display.h"
#include "display/viewport.h"
#include "base/resources.h"

namespace {

constexpr LONG kScrollGadgetCount = 6;

uintptr_t tagValue(LONG value) { return static_cast<uintptr_t>(static_cast<intptr_t>(value)); }
uintptr_t tagPointer(const void *pointer) { return reinterpret_cast<uintptr_t>(pointer); }

Object *arrowImage(IPTR which, DrawInfo *drawInfo) {
    const TagItem tags[] = {{SYSIA_Which, which}, {SYSIA_DrawInfo, tagPointer(drawInfo)}, {TAG_DONE, 0}};
    return NewObjectA(nullptr, "sysiclass", tags);
}

LONG imageSize(Object *image, ULONG attribute) {
    IPTR value = 0;
    if (image == nullptr || !GetAttr(attribute, image, &value)) return 0;
    return static_cast<LONG>(static_cast<intptr_t>(value));
}

Object *arrowButton(UWORD id, Object *image, Object *previous, LONG relBottom, LONG relRight) {
    const TagItem tags[] = {{GA_ID, id},
                            {GA_Image, tagPointer(image)},
                            {GA_RelBottom, tagValue(relBottom)},
                            {GA_RelRight, tagValue(relRight)},
                            {ICA_TARGET, ICTARGET_IDCMP},
                            {GA_Previous, tagPointer(previous)},
                            {TAG_DONE, 0}};
    return NewObjectA(nullptr, "buttongclass", tags);
}

void disposeParts(ScrollBars *set) {
    const std::array<Object *, 10> parts{set->right, set->left,    set->down,      set->up,        set->horizontal,
                                         set->vertical, set->upImage, set->downImage, set->leftImage, set->rightImage};
    for (Object *part : parts) DisposeObject(part);
}

void setScroller(Object *scroller, LONG top, LONG total, LONG visible) {
    const TagItem tags[] = {{PGA_Top, tagValue(top)},
                            {PGA_Total, tagValue(total)},
                            {PGA_Visible, tagValue(visible)},
                            {TAG_DONE, 0}};
    SetAttrsA(scroller, tags);
}

}  // namespace

ScrollBars *createScrollers(Window *window, DrawInfo *drawInfo, UWORD firstId) {
    if (window == nullptr) return nullptr;
    auto *set = static_cast<ScrollBars *>(allocClear(sizeof(ScrollBars)));
    if (set == nullptr) return nullptr;
    const LONG bl = window->BorderLeft, bt = window->BorderTop;
    const LONG br = window->BorderRight, bb = window->BorderBottom;

    set->upImage = arrowImage(UPIMAGE, drawInfo);
    set->downImage = arrowImage(DOWNIMAGE, drawInfo);
    set->leftImage = arrowImage(LEFTIMAGE, drawInfo);
    set->rightImage = arrowImage(RIGHTIMAGE, drawInfo);
    const LONG upHeight = imageSize(set->upImage, IA_Height);
    const LONG downHeight = imageSize(set->downImage, IA_Height);
    const LONG leftWidth = imageSize(set->leftImage, IA_Width);
    const LONG rightWidth = imageSize(set->rightImage, IA_Width);

    if (set->upImage != nullptr && set->downImage != nullptr && set->leftImage != nullptr &&
        set->rightImage != nullptr) {
        const TagItem verticalTags[] = {{GA_ID, firstId},
                                        {GA_Top, tagValue(bt + 1)},
                                        {GA_RelRight, tagValue(5 - br)},
                                        {GA_Width, tagValue(br - 8)},
                                        {GA_RelHeight, tagValue(-(bt + bb + upHeight + downHeight + 2))},
                                        {PGA_Top, 0},
                                        {PGA_Total, 0},
                                        {PGA_Visible, 0},
                                        {PGA_NewLook, TRUE},
                                        {PGA_Borderless, TRUE},
                                        {ICA_TARGET, ICTARGET_IDCMP},
                                        {TAG_DONE, 0}};
        set->vertical = NewObjectA(nullptr, "propgclass", verticalTags);
    }
    if (set->vertical != nullptr) {
        const TagItem horizontalTags[] = {{GA_ID, static_cast<UWORD>(firstId + 1)},
                                          {GA_RelBottom, tagValue(3 - bb)},
                                          {GA_Left, tagValue(bl - 1)},
                                          {GA_RelWidth, tagValue(-(leftWidth + 1 + bl + br + rightWidth))},
                                          {GA_Height, tagValue(bb - 4)},
                                          {PGA_Top, 0},
                                          {PGA_Total, 0},
                                          {PGA_Visible, 0},
                                          {PGA_Freedom, FREEHORIZ},
                                          {PGA_NewLook, TRUE},
                                          {PGA_Borderless, TRUE},
                                          {ICA_TARGET, ICTARGET_IDCMP},
                                          {GA_Previous, tagPointer(set->vertical)},
                                          {TAG_DONE, 0}};
        set->horizontal = NewObjectA(nullptr, "propgclass", horizontalTags);
    }
    if (set->horizontal != nullptr) {
        set->up = arrowButton(static_cast<UWORD>(firstId + 2), set->upImage, set->horizontal,
                              1 - bb - upHeight - downHeight, 1 - br);
    }
    if (set->up != nullptr) {
        set->down = arrowButton(static_cast<UWORD>(firstId + 3), set->downImage, set->up, 1 - bb - upHeight, 1 - br);
    }
    if (set->down != nullptr) {
        set->left = arrowButton(static_cast<UWORD>(firstId + 4), set->leftImage, set->down, 1 - bb,
                                1 - br - leftWidth - rightWidth);
    }
    if (set->left != nullptr) {
        set->right = arrowButton(static_cast<UWORD>(firstId + 5), set->rightImage, set->left, 1 - bb, 1 - br - leftWidth);
    }
    if (set->right == nullptr) {
        disposeParts(set);
        freeMemory(set);
        return nullptr;
    }
    set->first = reinterpret_cast<Gadget *>(set->vertical);
    set->count = kScrollGadgetCount;
    AddGList(window, set->first, 0, kScrollGadgetCount, nullptr);
    return set;
}

void disposeScrollers(Window *window, ScrollBars *set) {
    if (set == nullptr) return;
    if (set->count > 0 && window != nullptr) RemoveGList(window, set->first, static_cast<WORD>(set->count));
    disposeParts(set);
    freeMemory(set);
}

void updateScrollers(Display *display, bool refreshVertical, bool refreshHorizontal) {
    ScrollBars *set = display->scrollers;
    if (display->window == nullptr || set == nullptr) return;
    const LONG width = static_cast<LONG>(display->framebuffer.width);
    const LONG height = static_cast<LONG>(display->framebuffer.height);
    if (display->scale) {
        setScroller(set->horizontal, 0, width, width);
        setScroller(set->vertical, 0, height, height);
    } else {
        setScroller(set->horizontal, display->viewX, width, display->viewWidth);
        setScroller(set->vertical, display->viewY, height, display->viewHeight);
    }
    if (refreshVertical) RefreshGList(reinterpret_cast<Gadget *>(set->vertical), display->window, nullptr, 1);
    if (refreshHorizontal) RefreshGList(reinterpret_cast<Gadget *>(set->horizontal), display->window, nullptr, 1);
}
