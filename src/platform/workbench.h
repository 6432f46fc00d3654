// workbench: the start message of a program opened from the desktop.
//
// On this host a desktop start is the command line
//     farsight --workbench [ICON ...]
// where each ICON is the path of an icon without its ".info" ending (a
// project icon whose default tool is the program, as saved configurations
// are). The start message then holds the program itself followed by the given
// icons, as when the desktop opens a project.
#pragma once

#include "dos.h"
#include "exec.h"

struct WBArg {
    BPTR wa_Lock;   // the folder of the object
    char *wa_Name;  // its name inside that folder
};

struct WBStartup {
    Message sm_Message;
    MsgPort *sm_Process;
    BPTR sm_Segment;
    LONG sm_NumArgs;
    char *sm_ToolWindow;
    WBArg *sm_ArgList;
};
