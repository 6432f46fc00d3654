// Waiting for a condition rather than for a time: it is asked again until it
// holds or a long while has passed, however slow the machine is.
#pragma once

#include <functional>

// Asks until predicate is true or a long while has passed; each try may
// nudge the program first. For things that show up as files or screens.
bool eventually(const std::function<bool()> &predicate);
// The same with a patience of its own, in seconds.
bool eventuallyWithin(int seconds, const std::function<bool()> &predicate);
