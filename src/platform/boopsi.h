// intuition's object system: classes with dispatchers, objects made from a
// chain of classes, methods sent as messages, attributes as tag lists.
//
// Results of methods are pointer-sized here, since OM_NEW returns an object
// and OM_GET stores addresses; the dispatcher hook is therefore a record of
// its own rather than utility's Hook, whose entry returns 32 bits.
#pragma once

#include "intuition.h"
#include "utility.h"

typedef uintptr_t IPTR;
typedef CONST_STRPTR ClassID;

// Objects are opaque; a gadget object is a Gadget and an image object an
// Image at the same address.
struct Object;

// Every method message starts with its method ID.
struct BoopsiMsg {
    ULONG MethodID;
};
typedef BoopsiMsg *Msg;

struct IClass;

// The dispatcher sees the class whose hook it is (the hook is the class's
// first field), the object, and the message. For OM_NEW the object argument
// is the class the object is made of, so that every level knows its size.
struct DispatcherHook {
    MinNode h_MinNode;
    IPTR (*h_Entry)(IClass *cl, Object *object, Msg msg);
    IPTR (*h_SubEntry)(IClass *cl, Object *object, Msg msg);
    APTR h_Data;
};

struct IClass {
    DispatcherHook cl_Dispatcher;
    ULONG cl_Reserved;
    IClass *cl_Super;
    ClassID cl_ID;          // public name, or none
    UWORD cl_InstOffset;    // where this level's instance data starts in an object
    UWORD cl_InstSize;
    IPTR cl_UserData;       // the maker's own
    ULONG cl_SubclassCount;
    ULONG cl_ObjectCount;
    ULONG cl_Flags;
};
typedef IClass Class;

constexpr ULONG CLF_INLIST = 0x00000001UL;  // in the public list (AddClass)

inline APTR INST_DATA(const Class *cl, Object *object) {
    return reinterpret_cast<UBYTE *>(object) + cl->cl_InstOffset;
}
// The class an object was made of.
Class *OCLASS(Object *object);

// --- methods ----------------------------------------------------------------------
constexpr ULONG OM_Dummy = 0x100;
constexpr ULONG OM_NEW = 0x101;
constexpr ULONG OM_DISPOSE = 0x102;
constexpr ULONG OM_SET = 0x103;
constexpr ULONG OM_GET = 0x104;
constexpr ULONG OM_ADDTAIL = 0x105;
constexpr ULONG OM_REMOVE = 0x106;
constexpr ULONG OM_NOTIFY = 0x107;
constexpr ULONG OM_UPDATE = 0x108;
constexpr ULONG OM_ADDMEMBER = 0x109;
constexpr ULONG OM_REMMEMBER = 0x10A;

struct GadgetInfo;  // rendering context of a gadget method (below)
struct DrawInfo;

// OM_NEW and OM_SET.
struct opSet {
    ULONG MethodID;
    TagItem *ops_AttrList;
    GadgetInfo *ops_GInfo;
};

// OM_GET: nonzero when the attribute was known and stored.
struct opGet {
    ULONG MethodID;
    ULONG opg_AttrID;
    IPTR *opg_Storage;
};

// OM_UPDATE and OM_NOTIFY.
struct opUpdate {
    ULONG MethodID;
    TagItem *opu_AttrList;
    GadgetInfo *opu_GInfo;
    ULONG opu_Flags;
};
constexpr ULONG OPUF_INTERIM = 1UL << 0;

// --- classes and objects ----------------------------------------------------------
// The superclass is superClass if given, else the public class superId; none
// when neither names a class. The class starts private; AddClass makes it public.
Class *MakeClass(ClassID id, ClassID superId, Class *superClass, ULONG instanceSize, ULONG flags);
void AddClass(Class *cl);
void RemoveClass(Class *cl);
// False (and nothing freed) while objects or subclasses of it remain; the
// system's own classes are never freed.
BOOL FreeClass(Class *cl);

// Of cl, or with none of the public class id.
Object *NewObjectA(Class *cl, ClassID id, const TagItem *tags);
void DisposeObject(Object *object);
IPTR SetAttrsA(Object *object, const TagItem *tags);
// Nonzero when the object knows the attribute; *storage then holds its value.
ULONG GetAttr(ULONG attrId, Object *object, IPTR *storage);

IPTR DoMethodA(Object *object, Msg msg);
IPTR DoSuperMethodA(Class *cl, Object *object, Msg msg);
IPTR CoerceMethodA(Class *cl, Object *object, Msg msg);

// --- imageclass ---------------------------------------------------------------------
constexpr ULONG IA_Dummy = TAG_USER + 0x20000;
constexpr ULONG IA_Left = IA_Dummy + 0x01;
constexpr ULONG IA_Top = IA_Dummy + 0x02;
constexpr ULONG IA_Width = IA_Dummy + 0x03;
constexpr ULONG IA_Height = IA_Dummy + 0x04;
constexpr ULONG IA_FGPen = IA_Dummy + 0x05;
constexpr ULONG IA_BGPen = IA_Dummy + 0x06;
constexpr ULONG IA_Data = IA_Dummy + 0x07;
constexpr ULONG SYSIA_Size = IA_Dummy + 0x0B;
constexpr ULONG SYSIA_Depth = IA_Dummy + 0x0C;
constexpr ULONG SYSIA_Which = IA_Dummy + 0x0D;
constexpr ULONG SYSIA_DrawInfo = IA_Dummy + 0x18;

// SYSIA_Which: the system images we draw. The arrows are as wide as a
// window's right border (up, down) or as high as its bottom border (left,
// right); IA_Width and IA_Height give their size once made.
constexpr IPTR LEFTIMAGE = 0x0A;
constexpr IPTR UPIMAGE = 0x0B;
constexpr IPTR RIGHTIMAGE = 0x0C;
constexpr IPTR DOWNIMAGE = 0x0D;
constexpr IPTR SYSISIZE_MEDRES = 0;
constexpr IPTR SYSISIZE_LOWRES = 1;
constexpr IPTR SYSISIZE_HIRES = 2;

// An image object's Depth, telling it from a plain Image.
constexpr WORD CUSTOMIMAGEDEPTH = -1;

constexpr ULONG IM_DRAW = 0x202;
constexpr ULONG IM_HITTEST = 0x203;
constexpr ULONG IM_ERASE = 0x204;
constexpr ULONG IM_MOVE = 0x205;
constexpr ULONG IM_DRAWFRAME = 0x206;
constexpr ULONG IM_FRAMEBOX = 0x207;
constexpr ULONG IM_HITFRAME = 0x208;
constexpr ULONG IM_ERASEFRAME = 0x209;

constexpr ULONG IDS_NORMAL = 0;
constexpr ULONG IDS_SELECTED = 1;
constexpr ULONG IDS_DISABLED = 2;
constexpr ULONG IDS_BUSY = 3;
constexpr ULONG IDS_INDETERMINATE = 4;
constexpr ULONG IDS_INACTIVENORMAL = 5;
constexpr ULONG IDS_INACTIVESELECTED = 6;
constexpr ULONG IDS_INACTIVEDISABLED = 7;
constexpr ULONG IDS_SELECTEDDISABLED = 8;

struct ImagePoint {
    WORD X, Y;
};
struct ImageDimensions {
    WORD Width, Height;
};

// IM_DRAW and IM_DRAWFRAME (the dimensions only for the latter).
struct impDraw {
    ULONG MethodID;
    RastPort *imp_RPort;
    ImagePoint imp_Offset;
    ULONG imp_State;
    DrawInfo *imp_DrInfo;
    ImageDimensions imp_Dimensions;
};

// IM_ERASE and IM_ERASEFRAME.
struct impErase {
    ULONG MethodID;
    RastPort *imp_RPort;
    ImagePoint imp_Offset;
    ImageDimensions imp_Dimensions;
};

// IM_HITTEST and IM_HITFRAME; the point is relative to the image's corner.
struct impHitTest {
    ULONG MethodID;
    ImagePoint imp_Point;
    ImageDimensions imp_Dimensions;
};

// --- gadgetclass ----------------------------------------------------------------------
constexpr ULONG GA_Dummy = TAG_USER + 0x30000;
constexpr ULONG GA_Left = GA_Dummy + 0x01;
constexpr ULONG GA_RelRight = GA_Dummy + 0x02;
constexpr ULONG GA_Top = GA_Dummy + 0x03;
constexpr ULONG GA_RelBottom = GA_Dummy + 0x04;
constexpr ULONG GA_Width = GA_Dummy + 0x05;
constexpr ULONG GA_RelWidth = GA_Dummy + 0x06;
constexpr ULONG GA_Height = GA_Dummy + 0x07;
constexpr ULONG GA_RelHeight = GA_Dummy + 0x08;
constexpr ULONG GA_Text = GA_Dummy + 0x09;
constexpr ULONG GA_Image = GA_Dummy + 0x0A;
constexpr ULONG GA_Border = GA_Dummy + 0x0B;
constexpr ULONG GA_SelectRender = GA_Dummy + 0x0C;
constexpr ULONG GA_Highlight = GA_Dummy + 0x0D;
constexpr ULONG GA_Disabled = GA_Dummy + 0x0E;
constexpr ULONG GA_GZZGadget = GA_Dummy + 0x0F;
constexpr ULONG GA_ID = GA_Dummy + 0x10;
constexpr ULONG GA_UserData = GA_Dummy + 0x11;
constexpr ULONG GA_SpecialInfo = GA_Dummy + 0x12;
constexpr ULONG GA_Selected = GA_Dummy + 0x13;
constexpr ULONG GA_EndGadget = GA_Dummy + 0x14;
constexpr ULONG GA_Immediate = GA_Dummy + 0x15;
constexpr ULONG GA_RelVerify = GA_Dummy + 0x16;
constexpr ULONG GA_FollowMouse = GA_Dummy + 0x17;
constexpr ULONG GA_ToggleSelect = GA_Dummy + 0x1C;
constexpr ULONG GA_Previous = GA_Dummy + 0x1F;
constexpr ULONG GA_Next = GA_Dummy + 0x20;
constexpr ULONG GA_DrawInfo = GA_Dummy + 0x21;
constexpr ULONG GA_GadgetHelp = GA_Dummy + 0x25;

constexpr UWORD GTYP_CUSTOMGADGET = 0x0005;
constexpr UWORD GACT_TOGGLESELECT = 0x0100;

constexpr ULONG GM_Dummy = static_cast<ULONG>(-1);
constexpr ULONG GM_HITTEST = 0;
constexpr ULONG GM_RENDER = 1;
constexpr ULONG GM_GOACTIVE = 2;
constexpr ULONG GM_HANDLEINPUT = 3;
constexpr ULONG GM_GOINACTIVE = 4;
// Ours: the wheel turned over the gadget while none was active (gpWheel).
// A gadget that scrolls by it answers nonzero, and the window gets no raw
// keys for the turn.
constexpr ULONG GM_WHEEL = 0x0000F001;

constexpr IPTR GMR_GADGETHIT = 0x00000004;

// What a gadget method learns of where it is drawn. Given to every GM_ method
// while the gadget is in a window; none otherwise.
struct IBox {
    WORD Left, Top, Width, Height;
};
struct GadgetInfo {
    Screen *gi_Screen;
    Window *gi_Window;
    void *gi_Requester;
    RastPort *gi_RastPort;
    Layer *gi_Layer;
    IBox gi_Domain;  // the window's box, within which relative boxes are taken
    DrawInfo *gi_DrInfo;
};

// A rastport to draw with outside GM_RENDER (while handling input); none
// without a window. Give it back with ReleaseGIRPort.
RastPort *ObtainGIRPort(GadgetInfo *gInfo);
void ReleaseGIRPort(RastPort *rastPort);

// Results of GM_GOACTIVE and GM_HANDLEINPUT: go on (GMR_MEANWHILE), or end with
// the event used up (NOREUSE) or handed on (REUSE); VERIFY posts IDCMP_GADGETUP
// with *gpi_Termination as its code.
constexpr IPTR GMR_MEANWHILE = 0x00000000;
constexpr IPTR GMR_ACTIVE = 0x00000001;
constexpr IPTR GMR_NOREUSE = 0x00000002;
constexpr IPTR GMR_REUSE = 0x00000004;
constexpr IPTR GMR_VERIFY = 0x00000008;
constexpr IPTR GMR_NEXTACTIVE = 0x00000010;
constexpr IPTR GMR_PREVACTIVE = 0x00000020;

struct InputEvent;

// GM_GOACTIVE (gpi_IEvent the press; none when activated by the program) and
// GM_HANDLEINPUT; the mouse is relative to the gadget's corner.
struct gpInput {
    ULONG MethodID;
    GadgetInfo *gpi_GInfo;
    InputEvent *gpi_IEvent;
    LONG *gpi_Termination;
    ImagePoint gpi_Mouse;
    APTR gpi_TabletData;
};

// GM_GOINACTIVE; gpgi_Abort is 1 when intuition took the gadget away.
struct gpGoInactive {
    ULONG MethodID;
    GadgetInfo *gpgi_GInfo;
    ULONG gpgi_Abort;
};

// GM_WHEEL; steps up (towards the top) are positive.
struct gpWheel {
    ULONG MethodID;
    GadgetInfo *gpw_GInfo;
    LONG gpw_Steps;
};

// GM_HITTEST; the point is relative to the gadget's corner.
struct gpHitTest {
    ULONG MethodID;
    GadgetInfo *gpht_GInfo;
    ImagePoint gpht_Mouse;
};

constexpr LONG GREDRAW_UPDATE = 2;
constexpr LONG GREDRAW_REDRAW = 1;
constexpr LONG GREDRAW_TOGGLE = 0;

// GM_RENDER.
struct gpRender {
    ULONG MethodID;
    GadgetInfo *gpr_GInfo;
    RastPort *gpr_RPort;
    LONG gpr_Redraw;
};

// --- propgclass -------------------------------------------------------------------------
constexpr ULONG PGA_Dummy = TAG_USER + 0x31000;
constexpr ULONG PGA_Freedom = PGA_Dummy + 0x01;
constexpr ULONG PGA_Borderless = PGA_Dummy + 0x02;
constexpr ULONG PGA_Total = PGA_Dummy + 0x07;
constexpr ULONG PGA_Visible = PGA_Dummy + 0x08;
constexpr ULONG PGA_Top = PGA_Dummy + 0x09;
constexpr ULONG PGA_NewLook = PGA_Dummy + 0x0A;

constexpr UWORD FREEHORIZ = 0x0002;
constexpr UWORD FREEVERT = 0x0004;

// --- interconnection: where an object's notifications go ----------------------------
constexpr ULONG ICA_TARGET = TAG_USER + 0x40001;
constexpr ULONG ICA_MAP = TAG_USER + 0x40002;
// As ICA_TARGET: the window gets IDCMP_IDCMPUPDATE, IAddress a tag list (GA_ID
// and the changed attributes) that stays valid until the message is replied.
constexpr IPTR ICTARGET_IDCMP = ~IPTR{0};
