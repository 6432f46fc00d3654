// The host: the one place where the platform layer meets the outside world.
//
// Each backend fills this table. What a backend does not support stays null
// and the platform layer treats it as absent. Backends:
//   headless  windows in memory, input injected by tests; no event descriptor
//   sdl       a real display through SDL2 (X11 or Wayland)
#pragma once

struct HostOps {
    const char *name;
    // Readable while host events wait to be pumped; -1 when the host has none.
    int (*eventDescriptor)();
    // Turns waiting host events into messages and signals; never blocks.
    void (*pumpEvents)();
    // True when events were read from the descriptor into a queue of the host's
    // own, so that poll() on the descriptor would not see them.
    bool (*eventsQueued)();
};

// The backend in use; chosen on first use (FARSIGHT_HOST=headless forces the
// headless one, as does a display that cannot be opened).
const HostOps &host();
// Lets a test put a backend of its own in place; null restores the default.
void setHostForTesting(const HostOps *ops);

const HostOps &headlessHost();
