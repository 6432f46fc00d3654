// The display lives inside the client context; the cursor code works on the
// context, and this is how the display's own operations reach it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "shell/client_context.h"

static_assert(std::is_standard_layout_v<ClientContext>, "the display is found inside the context by its offset");

inline ClientContext *contextOfDisplay(Display *display) {
    return reinterpret_cast<ClientContext *>(reinterpret_cast<char *>(display) - offsetof(ClientContext, display));
}
