// timer.device: the system's clock that never goes back (the up-time), read
// for waits and time-outs, never for the time of day.
#pragma once

#include "exec_types.h"

struct TimeVal {
    ULONG Seconds;
    ULONG Microseconds;
};

void GetUpTime(struct TimeVal *dest);

// The up-time in milliseconds: what every wait and time-out here counts in.
inline long long monotonicMs() {
    TimeVal now;
    GetUpTime(&now);
    return now.Seconds * 1000LL + now.Microseconds / 1000;
}
