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

// --- AppIcons -------------------------------------------------------------------
// An AppIcon is a small host window showing the icon's picture (the default
// project picture without one) with its text below; a double-click on it
// posts an AppMessage to its port. Reply it with ReplyMsg, which frees it.
struct DiskObject;
struct TagItem;
struct AppIcon;

constexpr UWORD AMTYPE_APPWINDOW = 7;
constexpr UWORD AMTYPE_APPICON = 8;
constexpr UWORD AMTYPE_APPMENUITEM = 9;

struct AppMessage {
    Message am_Message;
    UWORD am_Type;
    ULONG am_UserData;
    ULONG am_ID;
    LONG am_NumArgs;  // 0: a double-click carries no icons
    WBArg *am_ArgList;
};

// None when the icon cannot be shown.
AppIcon *AddAppIconA(ULONG id, ULONG userData, CONST_STRPTR text, MsgPort *port, BPTR lock, DiskObject *diskObject,
                     const TagItem *tags);
// Messages of it not yet taken from the port stay valid until replied.
BOOL RemoveAppIcon(AppIcon *appIcon);  // safe with none
