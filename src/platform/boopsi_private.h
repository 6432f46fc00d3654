// The system's own classes, shared between the object core and the classes' file.
#pragma once

#include "boopsi.h"

IPTR rootDispatch(Class *cl, Object *object, Msg msg);
IPTR imageDispatch(Class *cl, Object *object, Msg msg);
IPTR gadgetDispatch(Class *cl, Object *object, Msg msg);
IPTR buttonDispatch(Class *cl, Object *object, Msg msg);
IPTR propDispatch(Class *cl, Object *object, Msg msg);
IPTR sysImageDispatch(Class *cl, Object *object, Msg msg);

// Instance data of the thin subclasses.
struct PropData {
    IPTR freedom, total, visible, top, borderless, newLook;
};
struct SysImageData {
    IPTR which, size, drawInfo;
};

// What a system class is made of, in the order they are made (superclass first).
struct SystemClassSpec {
    const char *id;
    int superIndex;  // -1: none (rootclass)
    ULONG instanceSize;
    IPTR (*dispatch)(Class *, Object *, Msg);
};
