#include "host/host.h"
#include "intuition.h"

// The host has one desktop, so one beep stands for any screen.
void DisplayBeep(struct Screen *) {
    if (host().beep != nullptr) host().beep();
}
