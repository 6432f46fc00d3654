// Modal requesters: while one is up, its parent sleeps under a busy pointer
// and only the requester takes input; every window still shows what it has.
#include <poll.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "intuition_private.h"

namespace {

std::vector<Window *> modalWindows;  // innermost last
RequesterHook requesterHook = nullptr;
void *requesterHookData = nullptr;

// An hourglass: '#' the outline, 'o' the glass, 'r' the sand; the rest shows through.
constexpr std::array<const char *, 15> kBusyArt{{
    "###########",
    "#ooooooooo#",
    " #rrrrrrr# ",
    " #orrrrro# ",
    "  #orrro#  ",
    "   #oro#   ",
    "    #r#    ",
    "    #r#    ",
    "   #oro#   ",
    "  #ooroo#  ",
    " #ooorooo# ",
    " #oorrroo# ",
    "#oorrrrroo#",
    "#rrrrrrrrr#",
    "###########",
}};
constexpr LONG kBusyRows = static_cast<LONG>(kBusyArt.size());

// The hourglass as a sprite: control words, two planes per row, end words.
UWORD *busyPointer() {
    static std::array<UWORD, 2 + 2 * kBusyRows + 2> sprite{};
    static bool made = false;
    if (!made) {
        for (LONG row = 0; row < kBusyRows; ++row) {
            const char *art = kBusyArt[static_cast<size_t>(row)];
            for (int x = 0; art[x] != '\0' && x < 16; ++x) {
                // Colour 1 is plane 0 alone, 2 plane 1 alone, 3 both.
                const int colour = art[x] == '#' ? 2 : art[x] == 'o' ? 3 : art[x] == 'r' ? 1 : 0;
                const UWORD bit = static_cast<UWORD>(0x8000u >> x);
                if (colour & 1) sprite[2 + 2 * row] |= bit;
                if (colour & 2) sprite[2 + 2 * row + 1] |= bit;
            }
        }
        made = true;
    }
    return sprite.data();
}

}  // namespace

ModalSleep::ModalSleep(Window *parent, bool asleep)
    : parent_(windowIsOpen(parent) ? parent : nullptr),
      asleep_(asleep && parent_ != nullptr),
      wasActive_(parent_ != nullptr && activeWindow() == parent_) {
    if (!asleep_) return;
    pointer_ = parent_->Pointer;
    height_ = parent_->PtrHeight;
    width_ = parent_->PtrWidth;
    xOffset_ = parent_->XOffset;
    yOffset_ = parent_->YOffset;
    // The hot spot in the middle of the glass.
    SetPointer(parent_, busyPointer(), kBusyRows, 16, -5, -7);
}

ModalSleep::~ModalSleep() {
    if (!windowIsOpen(parent_)) return;
    if (asleep_ && pointer_ != nullptr) {
        SetPointer(parent_, pointer_, height_, width_, xOffset_, yOffset_);
    } else if (asleep_) {
        ClearPointer(parent_);
    }
    // The keys go back where they went before the requester took them.
    if (wasActive_ && activeWindow() != parent_) ActivateWindow(parent_);
}

IBox centredOn(const Screen *screen, int innerWidth, int innerHeight) {
    // The frame as the window will have it: a title bar in the screen's font.
    const int titleBar = screen->WBorTop + (screen->Font != nullptr ? screen->Font->ta_YSize : 8) + 1;
    const int outerWidth = innerWidth + screen->WBorLeft + screen->WBorRight;
    const int outerHeight = innerHeight + titleBar + screen->WBorBottom;
    return IBox{static_cast<WORD>(std::max(0, (screen->Width - outerWidth) / 2)),
                static_cast<WORD>(std::max(0, (screen->Height - outerHeight) / 2)), static_cast<WORD>(outerWidth),
                static_cast<WORD>(outerHeight)};
}

void beginModal(Window *requester) {
    modalWindows.push_back(requester);
    if (requesterHook != nullptr) requesterHook(requester, requesterHookData);
}

void endModal(Window *requester) {
    modalWindows.erase(std::remove(modalWindows.begin(), modalWindows.end(), requester), modalWindows.end());
}

Window *modalWindow() { return modalWindows.empty() ? nullptr : modalWindows.back(); }

bool hostIsHeadless() { return std::strcmp(host().name, "headless") == 0; }

bool pumpModalInput() {
    presentAll();
    const int descriptor = host().eventDescriptor != nullptr ? host().eventDescriptor() : -1;
    const bool queued = host().eventsQueued != nullptr && host().eventsQueued();
    if (hostIsHeadless()) {
        // Nobody sits at the headless host: what a test queued is served,
        // and once nothing waits the requester takes its default.
        pollfd wanted{descriptor, POLLIN, 0};
        if (!queued && (descriptor < 0 || poll(&wanted, 1, 0) <= 0)) return false;
    } else if (!queued && descriptor >= 0) {
        pollfd wanted{descriptor, POLLIN, 0};
        (void)poll(&wanted, 1, -1);
    }
    if (host().pumpEvents != nullptr) host().pumpEvents();
    return true;
}

void setRequesterHookForTesting(RequesterHook hook, void *data) {
    requesterHook = hook;
    requesterHookData = data;
}
