// The system's classes: images and gadgets, the button, the proportional
// gadget and the system images. Drawing beyond the button's image is not
// done yet; their attributes are kept and can be read.
#include <array>

#include "boopsi_private.h"

namespace {

IPTR passOn(Class *cl, Object *object, Msg msg) { return DoSuperMethodA(cl, object, msg); }

const TagItem *attrList(Msg msg) {
    // OM_NEW, OM_SET, OM_UPDATE and OM_NOTIFY keep their list in the same place.
    return reinterpret_cast<opSet *>(msg)->ops_AttrList;
}

// Walks a message's attributes; the visitor says whether it knew the tag.
template <typename Visit>
bool forEachAttr(const TagItem *tags, Visit visit) {
    bool known = false;
    TagItem *state = const_cast<TagItem *>(tags);
    while (TagItem *item = NextTagItem(&state)) known = visit(item->ti_Tag, item->ti_Data) || known;
    return known;
}

IPTR signedValue(LONG value) { return static_cast<IPTR>(static_cast<intptr_t>(value)); }

// --- imageclass ---------------------------------------------------------------------
bool setImageAttr(Image *image, Tag tag, IPTR data) {
    const auto value = static_cast<WORD>(data);
    switch (tag) {
    case IA_Left: image->LeftEdge = value; return true;
    case IA_Top: image->TopEdge = value; return true;
    case IA_Width: image->Width = value; return true;
    case IA_Height: image->Height = value; return true;
    default: return false;
    }
}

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
        gadget->Flags = static_cast<UWORD>((gadget->Flags & ~kHighlightMask) | (data & kHighlightMask));
        return true;
    case GA_Disabled: setFlag(gadget->Flags, GFLG_DISABLED, data != 0); return true;
    case GA_Selected: setFlag(gadget->Flags, GFLG_SELECTED, data != 0); return true;
    case GA_ID: gadget->GadgetID = static_cast<UWORD>(data); return true;
    case GA_UserData: gadget->UserData = reinterpret_cast<APTR>(data); return true;
    case GA_SpecialInfo: gadget->SpecialInfo = reinterpret_cast<APTR>(data); return true;
    case GA_Immediate: setFlag(gadget->Activation, GACT_IMMEDIATE, data != 0); return true;
    case GA_RelVerify: setFlag(gadget->Activation, GACT_RELVERIFY, data != 0); return true;
    case GA_ToggleSelect: setFlag(gadget->Activation, GACT_TOGGLESELECT, data != 0); return true;
    case GA_Previous:
        // Only a new gadget joins a chain; the previous one then leads to it.
        if (!creating || data == 0) return false;
        reinterpret_cast<Gadget *>(data)->NextGadget = gadget;
        return true;
    default: return false;
    }
}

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

// --- thin subclasses: attributes kept in a record of pointer-sized fields ------------
template <typename Data>
struct AttrField {
    Tag tag;
    IPTR Data::*field;
    bool creationOnly;
};

constexpr std::array<AttrField<PropData>, 6> kPropAttrs{{
    {PGA_Freedom, &PropData::freedom, true},
    {PGA_Borderless, &PropData::borderless, true},
    {PGA_NewLook, &PropData::newLook, true},
    {PGA_Total, &PropData::total, false},
    {PGA_Visible, &PropData::visible, false},
    {PGA_Top, &PropData::top, false},
}};

constexpr std::array<AttrField<SysImageData>, 3> kSysImageAttrs{{
    {SYSIA_Which, &SysImageData::which, true},
    {SYSIA_Size, &SysImageData::size, true},
    {SYSIA_DrawInfo, &SysImageData::drawInfo, true},
}};

// OM_NEW, OM_SET, OM_UPDATE and OM_GET of a class whose data is such a record;
// everything else, and what the record does not know, goes to the superclass.
template <typename Data, size_t N>
IPTR recordDispatch(const std::array<AttrField<Data>, N> &fields, Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Object *>(passOn(cl, object, msg));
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
        IPTR result = passOn(cl, object, msg);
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
        return passOn(cl, object, msg);
    }
    default: return passOn(cl, object, msg);
    }
}

}  // namespace

IPTR imageDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Object *>(passOn(cl, object, msg));
        if (made == nullptr) return 0;
        auto *image = static_cast<Image *>(INST_DATA(cl, made));
        image->Depth = CUSTOMIMAGEDEPTH;
        forEachAttr(attrList(msg), [&](Tag tag, IPTR data) { return setImageAttr(image, tag, data); });
        return reinterpret_cast<IPTR>(made);
    }
    case OM_SET:
    case OM_UPDATE: {
        auto *image = static_cast<Image *>(INST_DATA(cl, object));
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
    case IM_HITTEST: {
        const auto *image = static_cast<Image *>(INST_DATA(cl, object));
        return inBox(reinterpret_cast<impHitTest *>(msg)->imp_Point, image->Width, image->Height) ? 1 : 0;
    }
    case IM_HITFRAME: {
        const auto *hit = reinterpret_cast<impHitTest *>(msg);
        return inBox(hit->imp_Point, hit->imp_Dimensions.Width, hit->imp_Dimensions.Height) ? 1 : 0;
    }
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
        auto *gadget = static_cast<Gadget *>(INST_DATA(cl, made));
        gadget->GadgetType = GTYP_CUSTOMGADGET;
        forEachAttr(attrList(msg), [&](Tag tag, IPTR data) { return setGadgetAttr(gadget, tag, data, true); });
        return reinterpret_cast<IPTR>(made);
    }
    case OM_SET:
    case OM_UPDATE: {
        auto *gadget = static_cast<Gadget *>(INST_DATA(cl, object));
        const IPTR result = passOn(cl, object, msg);
        const bool known =
            forEachAttr(attrList(msg), [&](Tag tag, IPTR data) { return setGadgetAttr(gadget, tag, data, false); });
        return result | (known ? 1 : 0);
    }
    case OM_GET: {
        const auto *get = reinterpret_cast<opGet *>(msg);
        if (getGadgetAttr(static_cast<Gadget *>(INST_DATA(cl, object)), get->opg_AttrID, get->opg_Storage)) return 1;
        return passOn(cl, object, msg);
    }
    case GM_HITTEST: return GMR_GADGETHIT;  // the box was tested before asking
    case GM_RENDER:
    case GM_GOACTIVE:
    case GM_HANDLEINPUT:
    case GM_GOINACTIVE: return 0;
    default: return passOn(cl, object, msg);
    }
}

// A button draws its image object, pressed or not, at the gadget's corner.
IPTR buttonDispatch(Class *cl, Object *object, Msg msg) {
    if (msg->MethodID != GM_RENDER) return passOn(cl, object, msg);
    const auto *render = reinterpret_cast<gpRender *>(msg);
    const auto *gadget = reinterpret_cast<const Gadget *>(object);
    const bool selected = (gadget->Flags & GFLG_SELECTED) != 0;
    APTR picture = selected && (gadget->Flags & GFLG_GADGHIMAGE) && gadget->SelectRender != nullptr
                       ? gadget->SelectRender
                       : gadget->GadgetRender;
    const auto *image = static_cast<const Image *>(picture);
    if (render->gpr_RPort == nullptr || (gadget->Flags & GFLG_GADGIMAGE) == 0 || image == nullptr ||
        image->Depth != CUSTOMIMAGEDEPTH) {
        return 0;
    }
    const ULONG state = (gadget->Flags & GFLG_DISABLED) ? (selected ? IDS_SELECTEDDISABLED : IDS_DISABLED)
                                                        : (selected ? IDS_SELECTED : IDS_NORMAL);
    impDraw draw{IM_DRAW, render->gpr_RPort, {gadget->LeftEdge, gadget->TopEdge}, state, nullptr, {0, 0}};
    return DoMethodA(reinterpret_cast<Object *>(const_cast<Image *>(image)), reinterpret_cast<Msg>(&draw));
}

IPTR propDispatch(Class *cl, Object *object, Msg msg) { return recordDispatch(kPropAttrs, cl, object, msg); }

IPTR sysImageDispatch(Class *cl, Object *object, Msg msg) { return recordDispatch(kSysImageAttrs, cl, object, msg); }
