// The headless host's input: events a test injects, queued until the next
// pump, with an eventfd that is readable while any wait so that a WaitSelect
// blocked in another thread's test wakes up for them.
#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <mutex>

#include "headless_private.h"
#include "host.h"

namespace {

struct Queued {
    HostWindow *window;
    HostEvent event;
};

std::mutex queueLock;
std::deque<Queued> queued;

int descriptor() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

void enqueue(HostWindow *window, const HostEvent &event) {
    {
        std::lock_guard<std::mutex> hold(queueLock);
        queued.push_back({window, event});
    }
    headlessWake();
}

HostEvent made(HostEventKind kind, uint16_t qualifiers) {
    HostEvent event{};
    event.kind = kind;
    event.qualifiers = qualifiers;
    return event;
}

}  // namespace

void headlessWake() {
    const uint64_t one = 1;
    if (descriptor() >= 0) (void)!write(descriptor(), &one, sizeof one);
}

int headlessEventDescriptor() { return descriptor(); }

void headlessPumpEvents() {
    uint64_t drained;
    if (descriptor() >= 0) (void)!read(descriptor(), &drained, sizeof drained);
    hostFrame();
    headlessSnapshotIfAsked();
    std::deque<Queued> taken;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        taken.swap(queued);
    }
    for (Queued &item : taken) {
        // A window may have closed after its event was queued.
        void *owner = headlessOwner(item.window);
        if (owner == nullptr) continue;
        if (item.event.kind == HostEventKind::resize) headlessResizeWindow(item.window, item.event.x, item.event.y);
        HeadlessWindowState state;
        if (headlessWindowState(item.window, &state)) {
            item.event.displayX = state.left + item.event.x;
            item.event.displayY = state.top + item.event.y;
        }
        item.event.owner = owner;
        hostEvent(item.event);
    }
}

void headlessKey(HostWindow *window, uint16_t rawKey, bool down, uint16_t qualifiers) {
    HostEvent event = made(HostEventKind::key, qualifiers);
    event.rawKey = rawKey;
    event.down = down;
    enqueue(window, event);
}

void headlessPointer(HostWindow *window, int x, int y, uint16_t qualifiers) {
    HostEvent event = made(HostEventKind::pointer, qualifiers);
    event.x = x;
    event.y = y;
    enqueue(window, event);
}

void headlessButton(HostWindow *window, int button, bool down, int x, int y, uint16_t qualifiers) {
    HostEvent event = made(HostEventKind::button, qualifiers);
    event.button = static_cast<uint8_t>(button);
    event.down = down;
    event.x = x;
    event.y = y;
    enqueue(window, event);
}

void headlessWheel(HostWindow *window, int steps, int x, int y, uint16_t qualifiers) {
    HostEvent event = made(HostEventKind::wheel, qualifiers);
    event.wheel = steps;
    event.x = x;
    event.y = y;
    enqueue(window, event);
}

void headlessCloseRequest(HostWindow *window) { enqueue(window, made(HostEventKind::close, 0)); }

void headlessResize(HostWindow *window, int width, int height) {
    HostEvent event = made(HostEventKind::resize, 0);
    event.x = width;
    event.y = height;
    enqueue(window, event);
}

void headlessFocus(HostWindow *window, bool gained) {
    HostEvent event = made(HostEventKind::focus, 0);
    event.down = gained;
    enqueue(window, event);
}

void headlessDoubleClick(HostWindow *window, int x, int y) {
    for (int click = 1; click <= 2; ++click) {
        for (bool down : {true, false}) {
            HostEvent event = made(HostEventKind::button, 0);
            event.button = 1;
            event.down = down;
            event.clicks = click;
            event.x = x;
            event.y = y;
            enqueue(window, event);
        }
    }
}
