// The lines of the options window's About page.
#pragma once

#include "platform/exec_types.h"

struct AboutLine {
    CONST_STRPTR text;
    bool heading;  // shown bold and underlined
};

// Line index of the page's fourteen, top to bottom; only the headings are translated.
AboutLine aboutLine(size_t index);
