// icon: Workbench icons in the classic ".info" file format (big-endian
// DiskObject, its images, default tool and tool types), read and written for
// real so that saved configurations are genuine icons.
#pragma once

#include "exec_types.h"
#include "intuition.h"

constexpr UWORD WB_DISKMAGIC = 0xE310;
constexpr UWORD WB_DISKVERSION = 1;
constexpr UWORD WB_DISKREVISION = 1;

enum : UBYTE { WBDISK = 1, WBDRAWER = 2, WBTOOL = 3, WBPROJECT = 4, WBGARBAGE = 5, WBDEVICE = 6, WBKICK = 7 };

constexpr LONG NO_ICON_POSITION = static_cast<LONG>(0x80000000UL);

// What the icon of a drawer or disk remembers of its window.
struct DrawerData {
    NewWindow dd_NewWindow;
    LONG dd_CurrentX;  // the window's scroll position
    LONG dd_CurrentY;
    ULONG dd_Flags;
    UWORD dd_ViewModes;
};

struct DiskObject {
    UWORD do_Magic;
    UWORD do_Version;
    Gadget do_Gadget;  // GadgetRender/SelectRender point at Images
    UBYTE do_Type;
    char *do_DefaultTool;
    char **do_ToolTypes;  // null-terminated array of "NAME=value" or "NAME"
    LONG do_CurrentX;
    LONG do_CurrentY;
    DrawerData *do_DrawerData;
    char *do_ToolWindow;
    LONG do_StackSize;
};

// name is the object's path without ".info". None when there is no icon or it
// is not a valid one (IoErr() tells why).
DiskObject *GetDiskObject(CONST_STRPTR name);
// Writes name + ".info". An object without an image gets the default project image.
BOOL PutDiskObject(CONST_STRPTR name, const DiskObject *diskObject);
void FreeDiskObject(DiskObject *diskObject);
// A fresh object of the given type with the default image, to be freed with FreeDiskObject.
DiskObject *GetDefDiskObject(LONG type);
// The value of "NAME=value" (an empty text for a bare "NAME"), matched without
// regard to case; none when absent.
STRPTR FindToolType(char *const *toolTypeArray, CONST_STRPTR typeName);
