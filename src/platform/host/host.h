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
    // The clipboard's text as UTF-8 in a malloc() buffer the caller frees;
    // null when it holds no text.
    char *(*getClipboardText)();
    // Makes text (UTF-8) the clipboard's. The host does not report this
    // change back through hostClipboardChanged: only other programs' are.
    bool (*setClipboardText)(const char *text);
    // A short audible or visible signal.
    void (*beep)();
};

// The change notice: a backend calls it when another program has changed the
// clipboard, from any thread. The platform layer implements it.
void hostClipboardChanged();

// The backend in use; chosen on first use (FARSIGHT_HOST=headless forces the
// headless one, as does a display that cannot be opened).
const HostOps &host();
// Lets a test put a backend of its own in place; null restores the default.
void setHostForTesting(const HostOps *ops);

const HostOps &headlessHost();

// The headless host's in-memory clipboard and beep, for tests: another program
// writes the clipboard (and the change is reported), what it holds now, and how
// many beeps were asked for.
void headlessClipboardSetByOtherProgram(const char *text);
char *headlessClipboardText();  // malloc() buffer, or null when empty
unsigned long headlessBeepCount();
