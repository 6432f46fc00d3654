// A configuration saved as a project icon: its tool types are the options
// (those away from their defaults), so opening the icon starts the program
// with them again.
#pragma once

#include "config/options.h"

// What goes into the icon besides the two records.
struct SavedConfiguration {
    const char *host;
    ULONG port;
    const char *password;
    bool connected;  // an empty password is stored too, so the icon connects at once
    const ViewerOptions *viewer;
    const ProtocolOptions *protocol;
};

// Writes baseName + ".info" from the program icon (the default project icon
// without one), keeping the template's tool types that are not ours after
// our own. defaultTool (or none) is used unless the template is a project
// with a default tool of its own. An icon holding the stored password is
// readable by its owner only. False with IoErr() set (0: no memory).
[[nodiscard]] bool writeConfigurationIcon(const char *defaultTool, const SavedConfiguration &values,
                                          const char *baseName);

// The position of the last "." in text, or none.
const char *lastDot(const char *text);
