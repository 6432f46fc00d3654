// Windows for the gadget layer's tests: on the headless desktop (direct
// colour) or on an own screen whose pixels are pens.
#pragma once

#include "platform/gadtools.h"
#include "platform/intuition_fixture.h"

class GadgetWindows : public HeadlessIntuition {
protected:
    void TearDown() override {
        for (Window *window : windows) CloseWindow(window);
        windows.clear();
        for (Screen *screen : screens) CloseScreen(screen);
        HeadlessIntuition::TearDown();
    }

    Screen *openScreen(ULONG depth, const char *publicName = "GadgetTestScreen") {
        const TagItem tags[] = {{SA_Width, 640},
                                {SA_Height, 480},
                                {SA_Depth, depth},
                                {SA_Type, PUBLICSCREEN},
                                {SA_PubName, reinterpret_cast<uintptr_t>(publicName)},
                                {SA_Title, reinterpret_cast<uintptr_t>(publicName)},
                                {SA_SharePens, TRUE},
                                {TAG_DONE, 0}};
        Screen *screen = OpenScreenTagList(nullptr, tags);
        if (screen != nullptr) screens.push_back(screen);
        return screen;
    }

    std::vector<Screen *> screens;
};
