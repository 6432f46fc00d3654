// The system's own classes, shared between the object core and the classes' file.
#pragma once

#include <array>
#include <cstddef>

#include "boopsi.h"

IPTR rootDispatch(Class *cl, Object *object, Msg msg);
IPTR imageDispatch(Class *cl, Object *object, Msg msg);
IPTR gadgetDispatch(Class *cl, Object *object, Msg msg);
IPTR buttonDispatch(Class *cl, Object *object, Msg msg);
IPTR propDispatch(Class *cl, Object *object, Msg msg);
IPTR sysImageDispatch(Class *cl, Object *object, Msg msg);

// gadgetclass's instance data: the gadget itself first, so that the object's
// address is the Gadget's, then where its notifications go.
struct GadgetData {
    Gadget gadget;
    IPTR target;  // ICTARGET_IDCMP, an object, or none
    const TagItem *map;
};

// Instance data of the thin subclasses: attributes first (see AttrField),
// then the state of a drag.
struct PropData {
    IPTR freedom, total, visible, top, borderless, newLook;
    IPTR dragging, grab;
};
struct SysImageData {
    IPTR which, size, drawInfo;
};

// Walks a message's attributes; the visitor says whether it knew the tag.
template <typename Visit>
bool forEachAttr(const TagItem *tags, Visit visit) {
    bool known = false;
    TagItem *state = const_cast<TagItem *>(tags);
    while (TagItem *item = NextTagItem(&state)) known = visit(item->ti_Tag, item->ti_Data) || known;
    return known;
}

inline const TagItem *attrList(Msg msg) {
    // OM_NEW, OM_SET, OM_UPDATE and OM_NOTIFY keep their list in the same place.
    return reinterpret_cast<opSet *>(msg)->ops_AttrList;
}

// A thin subclass keeps its attributes in a record of pointer-sized fields.
template <typename Data>
struct AttrField {
    Tag tag;
    IPTR Data::*field;
    bool creationOnly;
};

// OM_NEW, OM_SET, OM_UPDATE and OM_GET of a class whose data is such a record;
// everything else, and what the record does not know, goes to the superclass.
template <typename Data, size_t N>
IPTR recordDispatch(const std::array<AttrField<Data>, N> &fields, Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Object *>(DoSuperMethodA(cl, object, msg));
        if (made == nullptr) return 0;
        auto *data = static_cast<Data *>(INST_DATA(cl, made));
        forEachAttr(attrList(msg), [&](Tag tag, IPTR value) {
            for (const auto &f : fields) {
                if (f.tag == tag) {
                    data->*f.field = value;
                    return true;
                }
            }
            return false;
        });
        return reinterpret_cast<IPTR>(made);
    }
    case OM_SET:
    case OM_UPDATE: {
        IPTR result = DoSuperMethodA(cl, object, msg);
        auto *data = static_cast<Data *>(INST_DATA(cl, object));
        const bool known = forEachAttr(attrList(msg), [&](Tag tag, IPTR value) {
            for (const auto &f : fields) {
                if (f.tag == tag && !f.creationOnly) {
                    data->*f.field = value;
                    return true;
                }
            }
            return false;
        });
        return result | (known ? 1 : 0);
    }
    case OM_GET: {
        const auto *get = reinterpret_cast<opGet *>(msg);
        const auto *data = static_cast<Data *>(INST_DATA(cl, object));
        for (const auto &f : fields) {
            if (f.tag == get->opg_AttrID) {
                *get->opg_Storage = data->*f.field;
                return 1;
            }
        }
        return DoSuperMethodA(cl, object, msg);
    }
    default: return DoSuperMethodA(cl, object, msg);
    }
}

// --- drawing shared by the classes and gadtools -------------------------------------
// The pen of a DrawInfo index, from the DrawInfo or our defaults.
UWORD drawPen(const DrawInfo *drawInfo, UWORD which);
// A one-pixel frame: shine top and left, shadow bottom and right; the other
// way round when recessed.
void drawBevel(RastPort *rastPort, LONG left, LONG top, LONG width, LONG height, bool recessed,
               const DrawInfo *drawInfo);
void fillBox(RastPort *rastPort, ULONG pen, LONG left, LONG top, LONG width, LONG height);
// Draws a gadget again while it handles input (through ObtainGIRPort).
void redrawGadget(Object *gadget, GadgetInfo *gInfo);

// What a system class is made of, in the order they are made (superclass first).
struct SystemClassSpec {
    const char *id;
    int superIndex;  // -1: none (rootclass)
    ULONG instanceSize;
    IPTR (*dispatch)(Class *, Object *, Msg);
};

// A gadget's box within its domain (the window's box), with the edges given
// relative to the domain's right and bottom resolved.
inline IBox boxInDomain(const Gadget *gadget, const IBox &domain) {
    IBox box{static_cast<WORD>(domain.Left + gadget->LeftEdge), static_cast<WORD>(domain.Top + gadget->TopEdge),
             gadget->Width, gadget->Height};
    if (gadget->Flags & GFLG_RELRIGHT) box.Left = static_cast<WORD>(box.Left + domain.Width - 1);
    if (gadget->Flags & GFLG_RELBOTTOM) box.Top = static_cast<WORD>(box.Top + domain.Height - 1);
    if (gadget->Flags & GFLG_RELWIDTH) box.Width = static_cast<WORD>(box.Width + domain.Width);
    if (gadget->Flags & GFLG_RELHEIGHT) box.Height = static_cast<WORD>(box.Height + domain.Height);
    return box;
}
inline IBox boxOf(const Gadget *gadget, const GadgetInfo *gInfo) {
    if (gInfo != nullptr) return boxInDomain(gadget, gInfo->gi_Domain);
    return IBox{gadget->LeftEdge, gadget->TopEdge, gadget->Width, gadget->Height};
}

// Sends OM_NOTIFY of the attributes (GA_ID and those that changed) to the
// gadget's target: the window's port (ICTARGET_IDCMP) or another object.
void notifyTarget(Class *cl, Object *object, GadgetInfo *gInfo, const TagItem *tags, bool interim);
