// What some options do beyond their kind: the host forms, the passwords and
// their stored form, the gateway, listening and the font pair.
#pragma once

#include "config/option_table.h"

namespace option_hooks {

// HOST: a vnc:// link (on the command line) or a host form, whose own port
// wins over PORT; false and the problem noted when its port is none.
LONG takeHost(const OptionSource &source, size_t row, const OptionTargets &targets);
LONG takePort(const OptionSource &source, size_t row, const OptionTargets &targets);
LONG takePassword(const OptionSource &source, size_t row, const OptionTargets &targets);
LONG takeStoredPassword(const OptionSource &source, size_t row, const OptionTargets &targets);
// CRYPT: prints the stored form of the password given and ends the program.
LONG printStoredPassword(const OptionSource &source, size_t row, const OptionTargets &targets);
LONG takeOverlay(const OptionSource &source, size_t row, const OptionTargets &targets);
LONG takeVia(const OptionSource &source, size_t row, const OptionTargets &targets);
LONG takeListen(const OptionSource &source, size_t row, const OptionTargets &targets);

bool saveHost(const SavedConfiguration &values, char *text, size_t capacity);
bool saveStoredPassword(const SavedConfiguration &values, char *text, size_t capacity);
bool saveFontName(const SavedConfiguration &values, char *text, size_t capacity);

void hideWhole(const char *text);
// The password of a "vnc://user:password@host" link.
void hideLinkPassword(const char *text);

}  // namespace option_hooks
