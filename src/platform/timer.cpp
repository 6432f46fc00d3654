#include "timer.h"

#include <time.h>

void GetUpTime(struct TimeVal *dest) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    dest->Seconds = static_cast<ULONG>(now.tv_sec);
    dest->Microseconds = static_cast<ULONG>(now.tv_nsec / 1000);
}
