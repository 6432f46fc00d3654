// A dialog window on the headless host with gadtools gadgets in it, and the
// ways a user drives them.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "intuition_fixture.h"
#include "platform/gadtools.h"

// The frame pens' colours: background, shadow, shine, fill.
inline constexpr uint32_t kGrey = 0xAAAAAA, kBlack = 0x000000, kWhite = 0xFFFFFF, kBlue = 0x6688BB;

class GadTools : public HeadlessIntuition {
protected:
    void SetUp() override {
        HeadlessIntuition::SetUp();
        window = open("Dialog", 40, 40, 300, 160, WFLG_DRAGBAR | WFLG_ACTIVATE);
        ASSERT_NE(window, nullptr);
        visualInfo = GetVisualInfoA(window->WScreen, nullptr);
        ASSERT_NE(visualInfo, nullptr);
        last = CreateContext(&list);
        ASSERT_NE(last, nullptr);
    }
    void TearDown() override {
        if (added) RemoveGList(window, list, -1);
        FreeGadgets(list);
        FreeVisualInfo(visualInfo);
        HeadlessIntuition::TearDown();
    }

    // A gadget at (left, top) of the window's inside.
    Gadget *make(ULONG kind, UWORD id, WORD left, WORD top, WORD width, WORD height, CONST_STRPTR label,
                 const TagItem *tags = nullptr, ULONG flags = 0) {
        NewGadget ng{};
        ng.ng_LeftEdge = static_cast<WORD>(window->BorderLeft + left);
        ng.ng_TopEdge = static_cast<WORD>(window->BorderTop + top);
        ng.ng_Width = width;
        ng.ng_Height = height;
        ng.ng_GadgetText = label;
        ng.ng_GadgetID = id;
        ng.ng_Flags = flags;
        ng.ng_VisualInfo = visualInfo;
        last = CreateGadgetA(kind, last, &ng, tags);
        return last;
    }
    void show() {
        AddGList(window, list, static_cast<UWORD>(~0), -1, nullptr);
        added = true;
        GT_RefreshWindow(window, nullptr);
        drain();
    }
    uint32_t pixel(int x, int y) {
        host().pumpEvents();
        return headlessWindowPixel(hostOf(window), x, y);
    }
    // Pixels of a colour in a box of the window.
    int count(int left, int top, int width, int height, uint32_t colour) {
        host().pumpEvents();
        int found = 0;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) found += headlessWindowPixel(hostOf(window), x, y) == colour;
        }
        return found;
    }
    void click(int x, int y, int releaseX, int releaseY) {
        headlessButton(hostOf(window), 1, true, x, y, 0);
        headlessButton(hostOf(window), 1, false, releaseX, releaseY, 0);
        host().pumpEvents();
    }
    void drag(int x, int y, int toX, int toY) {
        headlessButton(hostOf(window), 1, true, x, y, 0);
        headlessPointer(hostOf(window), (x + toX) / 2, (y + toY) / 2, 0);
        headlessPointer(hostOf(window), toX, toY, 0);
        headlessButton(hostOf(window), 1, false, toX, toY, 0);
        host().pumpEvents();
    }
    // The height of a line of the screen's font, which the gadgets are laid out by.
    int fontHeight() const { return recordOf(window->WScreen)->font->tf_YSize; }
    IPTR attr(Gadget *gadget, Tag tag) {
        host().pumpEvents();
        IPTR value = 0xDEAD;
        const TagItem get[] = {{tag, reinterpret_cast<IPTR>(&value)}, {TAG_DONE, 0}};
        EXPECT_EQ(GT_GetGadgetAttrsA(gadget, window, nullptr, get), 1) << tag;
        return value;
    }
    void set(Gadget *gadget, Tag tag, IPTR value) {
        const TagItem tags[] = {{tag, value}, {TAG_DONE, 0}};
        GT_SetGadgetAttrsA(gadget, window, nullptr, tags);
    }
    void type(std::initializer_list<uint16_t> keys) {
        for (uint16_t key : keys) {
            headlessKey(hostOf(window), key, true, 0);
            headlessKey(hostOf(window), key, false, 0);
        }
        host().pumpEvents();
    }

    Window *window = nullptr;
    APTR visualInfo = nullptr;
    Gadget *list = nullptr, *last = nullptr;
    bool added = false;
};

// An exec list of named entries, as a list view shows them.
class NamedList {
public:
    explicit NamedList(int count, const char *stem = "entry") {
        NewList(&list);
        names.reserve(static_cast<size_t>(count));
        nodes.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            names.push_back(std::string(stem) + " " + std::to_string(i));
            nodes[static_cast<size_t>(i)].ln_Name = names.back().data();
        }
        for (Node &node : nodes) AddTail(&list, &node);
    }
    List *get() { return &list; }

private:
    List list{};
    std::vector<std::string> names;
    std::vector<Node> nodes;
};
