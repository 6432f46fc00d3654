// "Save as": the user names an icon file, is asked before one is replaced,
// and gets the options being edited written into it. Every requester of the
// flow appears on the parent window's screen (the default one without it).
#pragma once

#include "config/configuration_icon.h"

struct Window;

struct ConfigurationSave {
    APTR fileRequester;       // allocated once at start-up
    Window *parent;           // the viewer window, or none
    const char *programPath;  // the default tool of a new icon, or none
    // Called once the file is settled and before the write: brings values up
    // to date (the connection window's fields, the window box); may be none.
    void (*collect)(void *data, SavedConfiguration *values);
    void *data;
    SavedConfiguration values;
};

// The whole flow; 1 when done, cancelled or an error was shown, -6 when it
// failed without a message.
[[nodiscard]] LONG saveConfiguration(ConfigurationSave *save);
// The flow once the requester gave a drawer and a file name.
[[nodiscard]] LONG saveConfigurationAs(ConfigurationSave *save, const char *drawer, const char *fileName);
