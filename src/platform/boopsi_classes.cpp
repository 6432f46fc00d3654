// The base classes: imageclass and gadgetclass, with what every gadget
// object shares (its box, flags, help, and where its notifications go).
#include <array>

#include "boopsi_private.h"
#include "intuition_private.h"

namespace {

IPTR passOn(Class *cl, Object *object, Msg msg) { return DoSuperMethodA(cl, object, msg); }

// Widening through intptr_t keeps the sign, so an edge of -5 still reads as -5 when the caller
// takes the pointer-sized value as signed.
IPTR signedValue(LONG value) { return static_cast<IPTR>(static_cast<intptr_t>(value)); }

// --- imageclass ---------------------------------------------------------------------
bool setImageAttr(Image *image, Tag tag, IPTR data) {
    // Only the low 16 bits survive: -1 stays -1, but 70000 becomes 4464. The return value says
    // whether the tag was known, which is what OM_SET reports.
    const auto value = static_cast<WORD>(data);
    switch (tag) {
    case IA_Left: image->LeftEdge = value; return true;
    case IA_Top: image->TopEdge = value; return true;
    case IA_Width: image->Width = value; return true;
    case IA_Height: image->Height = value; return true;
    default: return false;
    }
}

// An unknown attribute leaves the storage untouched and returns false, and imageDispatch then asks
// the superclass.
bool getImageAttr(const Image *image, ULONG attr, IPTR *storage) {
    switch (attr) {
    case IA_Left: *storage = signedValue(image->LeftEdge); return true;
    case IA_Top: *storage = signedValue(image->TopEdge); return true;
    case IA_Width: *storage = signedValue(image->Width); return true;
    case IA_Height: *storage = signedValue(image->Height); return true;
    default: return false;
    }
}

bool inBox(ImagePoint point, WORD width, WORD height) {
    return point.X >= 0 && point.Y >= 0 && point.X < width && point.Y < height;
}

// --- gadgetclass ----------------------------------------------------------------------
void setFlag(UWORD &flags, UWORD flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

constexpr UWORD kHighlightMask = 0x0003;

// Absolute and relative forms share one field, and the flag says how boxInDomain reads it, so the
// later tag in a list wins. GA_RelRight of -20 in a domain at 0 with width 200 gives a left edge
// of -20 + 200 - 1 = 179; a following GA_Left of 5 clears the flag and gives 5. Each call handles
// one tag and returns false for those it does not know.
bool setGadgetAttr(Gadget *gadget, Tag tag, IPTR data, bool creating) {
    const auto value = static_cast<WORD>(data);
    switch (tag) {
    case GA_Left: gadget->LeftEdge = value; setFlag(gadget->Flags, GFLG_RELRIGHT, false); return true;
    case GA_RelRight: gadget->LeftEdge = value; setFlag(gadget->Flags, GFLG_RELRIGHT, true); return true;
    case GA_Top: gadget->TopEdge = value; setFlag(gadget->Flags, GFLG_RELBOTTOM, false); return true;
    case GA_RelBottom: gadget->TopEdge = value; setFlag(gadget->Flags, GFLG_RELBOTTOM, true); return true;
    case GA_Width: gadget->Width = value; setFlag(gadget->Flags, GFLG_RELWIDTH, false); return true;
    case GA_RelWidth: gadget->Width = value; setFlag(gadget->Flags, GFLG_RELWIDTH, true); return true;
    case GA_Height: gadget->Height = value; setFlag(gadget->Flags, GFLG_RELHEIGHT, false); return true;
    case GA_RelHeight: gadget->Height = value; setFlag(gadget->Flags, GFLG_RELHEIGHT, true); return true;
    case GA_Text: gadget->GadgetText = reinterpret_cast<APTR>(data); return true;
    // Images and borders share GadgetRender, so the flag must change together with the pointer.
    // Readers test it before treating the pointer as an Image.
    case GA_Image:
        gadget->GadgetRender = reinterpret_cast<APTR>(data);
        setFlag(gadget->Flags, GFLG_GADGIMAGE, true);
        return true;
    case GA_Border:
        gadget->GadgetRender = reinterpret_cast<APTR>(data);
        setFlag(gadget->Flags, GFLG_GADGIMAGE, false);
        return true;
    case GA_SelectRender:
        gadget->SelectRender = reinterpret_cast<APTR>(data);
        setFlag(gadget->Flags, GFLG_GADGHIMAGE, true);
        return true;
    case GA_Highlight:
        // Only the two highlight bits are replaced; masking the data as well keeps stray bits from
        // changing other flags.
        gadget->Flags = static_cast<UWORD>((gadget->Flags & ~kHighlightMask) | (data & kHighlightMask));
        return true;
    case GA_Disabled: setFlag(gadget->Flags, GFLG_DISABLED, data != 0); return true;
    case GA_GadgetHelp:
        gadget->MoreFlags =
            data != 0 ? (gadget->MoreFlags | GMORE_GADGETHELP) : (gadget->MoreFlags & ~GMORE_GADGETHELP);
        return true;
    case GA_Selected: setFlag(gadget->Flags, GFLG_SELECTED, data != 0); return true;
    // The ID is kept in 16 bits, so 65537 would be stored as 1.
    case GA_ID: gadget->GadgetID = static_cast<UWORD>(data); return true;
    case GA_UserData: gadget->UserData = reinterpret_cast<APTR>(data); return true;
    case GA_SpecialInfo: gadget->SpecialInfo = reinterpret_cast<APTR>(data); return true;
    case GA_Immediate: setFlag(gadget->Activation, GACT_IMMEDIATE, data != 0); return true;
    case GA_RelVerify: setFlag(gadget->Activation, GACT_RELVERIFY, data != 0); return true;
    case GA_FollowMouse: setFlag(gadget->Activation, GACT_FOLLOWMOUSE, data != 0); return true;
    case GA_ToggleSelect: setFlag(gadget->Activation, GACT_TOGGLESELECT, data != 0); return true;
    // On OM_SET, or with a null pointer, the tag counts as unknown and no link is written.
    case GA_Previous:
        // Only a new gadget joins a chain; the previous one then leads to it.
        if (!creating || data == 0) return false;
        reinterpret_cast<Gadget *>(data)->NextGadget = gadget;
        return true;
    default: return false;
    }
}

// The map is stored as a pointer, not copied, so the caller's list must stay valid for as long as
// the gadget may notify through it.
bool setTargetAttr(GadgetData *data, Tag tag, IPTR value) {
    switch (tag) {
    case ICA_TARGET: data->target = value; return true;
    case ICA_MAP: data->map = reinterpret_cast<const TagItem *>(value); return true;
    default: return false;
    }
}

// A gadget made with an image and no size takes the image's.
void sizeFromImage(Gadget *gadget) {
    const auto *image = static_cast<const Image *>(gadget->GadgetRender);
    if ((gadget->Flags & GFLG_GADGIMAGE) == 0 || image == nullptr) return;
    // A width of zero counts as not given, unless it is relative: there zero means the full width
    // of the domain and must be left alone. Height follows the same rule. OM_NEW calls this after
    // the whole attribute list is read, so the order of the image and size tags does not matter.
    if (gadget->Width == 0 && (gadget->Flags & GFLG_RELWIDTH) == 0) gadget->Width = image->Width;
    if (gadget->Height == 0 && (gadget->Flags & GFLG_RELHEIGHT) == 0) gadget->Height = image->Height;
}

// The attributes renamed by the target's map, for an object target.
void sendToObject(Object *target, const TagItem *map, const opUpdate *notify) {
    constexpr size_t kMax = 16;
    std::array<TagItem, kMax> mapped{};
    size_t count = 0;
    forEachAttr(notify->opu_AttrList, [&](Tag tag, IPTR value) {
        // One slot is held back for the closing TAG_DONE, so at most 15 attributes are passed on
        // and later ones are dropped.
        if (count + 1 >= kMax) return false;
        Tag to = tag;
        // A tag missing from the map, or sent without a map, keeps its name. The search does not
        // stop at a match, so the last entry for a tag decides. With GA_Left mapped to GA_Width,
        // {GA_Left, 12} goes out as {GA_Width, 12}; a tag mapped to TAG_IGNORE is left out.
        for (const TagItem *entry = map; entry != nullptr && entry->ti_Tag != TAG_END; ++entry) {
            if (entry->ti_Tag == tag) to = static_cast<Tag>(entry->ti_Data);
        }
        if (to != TAG_IGNORE) mapped[count++] = {to, value};
        return true;
    });
    mapped[count] = {TAG_DONE, 0};
    // The list lives on this stack frame, so it is valid only until the call returns. The flags
    // are carried over, which lets the receiver still see that an update is interim.
    opUpdate update{OM_UPDATE, mapped.data(), notify->opu_GInfo, notify->opu_Flags};
    (void)DoMethodA(target, reinterpret_cast<Msg>(&update));
}

// Positions and sizes are returned as stored, not resolved against a window: a relative width of
// -10 reads as -10. Attributes not listed here go on to the superclass.
bool getGadgetAttr(const Gadget *gadget, ULONG attr, IPTR *storage) {
    switch (attr) {
    case GA_Left: *storage = signedValue(gadget->LeftEdge); return true;
    case GA_Top: *storage = signedValue(gadget->TopEdge); return true;
    case GA_Width: *storage = signedValue(gadget->Width); return true;
    case GA_Height: *storage = signedValue(gadget->Height); return true;
    case GA_Text: *storage = reinterpret_cast<IPTR>(gadget->GadgetText); return true;
    case GA_Image: *storage = reinterpret_cast<IPTR>(gadget->GadgetRender); return true;
    case GA_SelectRender: *storage = reinterpret_cast<IPTR>(gadget->SelectRender); return true;
    case GA_Disabled: *storage = (gadget->Flags & GFLG_DISABLED) != 0; return true;
    case GA_Selected: *storage = (gadget->Flags & GFLG_SELECTED) != 0; return true;
    case GA_ID: *storage = gadget->GadgetID; return true;
    case GA_UserData: *storage = reinterpret_cast<IPTR>(gadget->UserData); return true;
    case GA_SpecialInfo: *storage = reinterpret_cast<IPTR>(gadget->SpecialInfo); return true;
    default: return false;
    }
}

}  // namespace

IPTR imageDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Object *>(passOn(cl, object, msg));
        if (made == nullptr) return 0;
        // The instance data must be found from the object the superclass returned, since no object
        // of this class exists before that call.
        auto *image = static_cast<Image *>(INST_DATA(cl, made));
        image->Depth = CUSTOMIMAGEDEPTH;
        forEachAttr(attrList(msg), [&](Tag tag, IPTR data) { return setImageAttr(image, tag, data); });
        return reinterpret_cast<IPTR>(made);
    }
    case OM_SET:
    case OM_UPDATE: {
        auto *image = static_cast<Image *>(INST_DATA(cl, object));
        // The superclass sees the attributes first, and its result is combined with ours, so a
        // change known to either one is reported as nonzero.
        const IPTR result = passOn(cl, object, msg);
        const bool known =
            forEachAttr(attrList(msg), [&](Tag tag, IPTR data) { return setImageAttr(image, tag, data); });
        return result | (known ? 1 : 0);
    }
    case OM_GET: {
        const auto *get = reinterpret_cast<opGet *>(msg);
        if (getImageAttr(static_cast<Image *>(INST_DATA(cl, object)), get->opg_AttrID, get->opg_Storage)) return 1;
        return passOn(cl, object, msg);
    }
    // A hit test uses the image's own size, while IM_HITFRAME below uses the dimensions in the
    // message, for images drawn into a frame of another size.
    case IM_HITTEST: {
        const auto *image = static_cast<Image *>(INST_DATA(cl, object));
        return inBox(reinterpret_cast<impHitTest *>(msg)->imp_Point, image->Width, image->Height) ? 1 : 0;
    }
    case IM_HITFRAME: {
        const auto *hit = reinterpret_cast<impHitTest *>(msg);
        return inBox(hit->imp_Point, hit->imp_Dimensions.Width, hit->imp_Dimensions.Height) ? 1 : 0;
    }
    // imageclass draws nothing itself. Answering 0 here ends the call, and a subclass that has
    // something to draw handles these methods before they reach this point.
    case IM_DRAW:
    case IM_DRAWFRAME:
    case IM_ERASE:
    case IM_ERASEFRAME:
    case IM_MOVE:
    case IM_FRAMEBOX: return 0;
    default: return passOn(cl, object, msg);
    }
}

IPTR gadgetDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Object *>(passOn(cl, object, msg));
        if (made == nullptr) return 0;
        auto *data = static_cast<GadgetData *>(INST_DATA(cl, made));
        Gadget *gadget = &data->gadget;
        gadget->GadgetType = GTYP_CUSTOMGADGET;
        // Each tag is offered to the gadget first and to the notification settings only if the
        // gadget does not know it.
        forEachAttr(attrList(msg), [&](Tag tag, IPTR value) {
            return setGadgetAttr(gadget, tag, value, true) || setTargetAttr(data, tag, value);
        });
        sizeFromImage(gadget);
        return reinterpret_cast<IPTR>(made);
    }
    case OM_SET:
    case OM_UPDATE: {
        auto *data = static_cast<GadgetData *>(INST_DATA(cl, object));
        const IPTR result = passOn(cl, object, msg);
        const bool known = forEachAttr(attrList(msg), [&](Tag tag, IPTR value) {
            return setGadgetAttr(&data->gadget, tag, value, false) || setTargetAttr(data, tag, value);
        });
        return result | (known ? 1 : 0);
    }
    case OM_NOTIFY: {
        const auto *data = static_cast<GadgetData *>(INST_DATA(cl, object));
        const auto *notify = reinterpret_cast<opUpdate *>(msg);
        // A window target needs a GadgetInfo with a window that is still open; otherwise the
        // notification is dropped without an error. The null test has to come first, as the window
        // is read from the GadgetInfo. An object target needs neither, and a target of 0 means
        // nobody is told.
        if (data->target == ICTARGET_IDCMP) {
            if (notify->opu_GInfo != nullptr && windowIsOpen(notify->opu_GInfo->gi_Window)) {
                postUpdate(notify->opu_GInfo->gi_Window, notify->opu_AttrList, currentQualifiers());
            }
        } else if (data->target != 0) {
            sendToObject(reinterpret_cast<Object *>(data->target), data->map, notify);
        }
        return 0;
    }
    case OM_GET: {
        const auto *get = reinterpret_cast<opGet *>(msg);
        if (getGadgetAttr(&static_cast<GadgetData *>(INST_DATA(cl, object))->gadget, get->opg_AttrID,
                          get->opg_Storage)) {
            return 1;
        }
        return passOn(cl, object, msg);
    }
    case GM_HITTEST: return GMR_GADGETHIT;  // the box was tested before asking
    // These are the answers for a subclass that does not handle the methods itself; buttonDispatch
    // takes all four before they get here.
    case GM_RENDER:
    case GM_GOACTIVE:
    case GM_HANDLEINPUT:
    case GM_GOINACTIVE: return 0;
    default: return passOn(cl, object, msg);
    }
}

void notifyTarget(Class *, Object *object, GadgetInfo *gInfo, const TagItem *tags, bool interim) {
    // The message goes to the gadget itself, not to its target. A button passes it up to
    // gadgetDispatch, whose OM_NOTIFY case knows the target and map. The cast only satisfies the
    // message's field type.
    opUpdate notify{OM_NOTIFY, const_cast<TagItem *>(tags), gInfo, interim ? OPUF_INTERIM : ULONG{0}};
    (void)DoMethodA(object, reinterpret_cast<Msg>(&notify));
}

void redrawGadget(Object *gadget, GadgetInfo *gInfo) {
    // Without a port there is nothing to draw on and the redraw is skipped. A port that was
    // obtained must be released after the method returns, so keep the two calls paired.
    RastPort *rastPort = ObtainGIRPort(gInfo);
    if (rastPort == nullptr) return;
    gpRender render{GM_RENDER, gInfo, rastPort, GREDRAW_UPDATE};
    (void)DoMethodA(gadget, reinterpret_cast<Msg>(&render));
    ReleaseGIRPort(rastPort);
}
