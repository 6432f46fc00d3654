// The toolbar's button and picture classes.
#include "display/toolbar_classes.h"

#include "display/chk8.h"
#include "platform/cybergraphics.h"
#include "base/resources.h"

namespace {

struct ButtonData {
    Object *image;
};

struct ImageData {
    APTR visualInfo;
    ULONG width, height;  // the frame's
    const ULONG *colourTable;
    UBYTE *penPixels;  // the picture in screen pens, on colour-mapped screens
    const UBYTE *pixels;  // colour indices, inside the CHK8 block
    ULONG pictureWidth, pictureHeight;
};

template <typename T>
T *pointerTag(Tag tag, const TagItem *tags) {
    return reinterpret_cast<T *>(GetTagData(tag, 0, tags));
}

ULONG numberTag(Tag tag, const TagItem *tags) { return static_cast<ULONG>(GetTagData(tag, 0, tags)); }

const TagItem *attrsOf(Msg msg) { return reinterpret_cast<opSet *>(msg)->ops_AttrList; }

// --- the picture ------------------------------------------------------------------------
IPTR newImage(Class *cl, Object *object, Msg msg) {
    auto *made = reinterpret_cast<Object *>(DoSuperMethodA(cl, object, msg));
    if (made == nullptr) return 0;
    auto *data = static_cast<ImageData *>(INST_DATA(cl, made));
    const TagItem *tags = attrsOf(msg);
    const auto *pens = pointerTag<const ULONG>(TBIA_Pens, tags);
    const auto *block = pointerTag<const UBYTE>(TBIA_Image, tags);
    data->visualInfo = pointerTag<void>(GT_VisualInfo, tags);
    data->width = numberTag(IA_Width, tags);
    data->height = numberTag(IA_Height, tags);
    data->colourTable = pointerTag<const ULONG>(TBIA_ColourTable, tags);
    data->penPixels = nullptr;
    data->pixels = nullptr;
    data->pictureWidth = data->pictureHeight = 0;
    if (block != nullptr) {
        const Chk8Picture picture = readChk8(block);
        data->pixels = picture.pixels;
        data->pictureWidth = picture.width;
        data->pictureHeight = picture.height;
    }
    if (pens != nullptr && data->pixels != nullptr) {
        // Translated once here, so that every redraw is a single chunky write.
        const ULONG count = data->pictureWidth * data->pictureHeight;
        data->penPixels = static_cast<UBYTE *>(allocClear(count > 0 ? count : 1));
        if (data->penPixels == nullptr) {
            BoopsiMsg dispose{OM_DISPOSE};
            CoerceMethodA(cl, made, &dispose);
            return 0;
        }
        for (ULONG i = 0; i < count; ++i) data->penPixels[i] = static_cast<UBYTE>(pens[data->pixels[i]]);
    }
    return reinterpret_cast<IPTR>(made);
}

void bevel(RastPort *rp, const ImageData *data, LONG x, LONG y, bool recessed) {
    const TagItem tags[] = {{GT_VisualInfo, reinterpret_cast<uintptr_t>(data->visualInfo)},
                            {recessed ? GTBB_Recessed : TAG_IGNORE, TRUE},
                            {TAG_DONE, 0}};
    DrawBevelBoxA(rp, x, y, static_cast<LONG>(data->width), static_cast<LONG>(data->height), tags);
}

IPTR drawImage(Class *cl, Object *object, Msg msg) {
    const auto *draw = reinterpret_cast<impDraw *>(msg);
    if (draw->imp_State != IDS_NORMAL && draw->imp_State != IDS_SELECTED) return DoSuperMethodA(cl, object, msg);
    const auto *data = static_cast<ImageData *>(INST_DATA(cl, object));
    RastPort *rp = draw->imp_RPort;
    const LONG x = draw->imp_Offset.X;
    const LONG y = draw->imp_Offset.Y;
    if (data->pixels != nullptr) {
        // An odd pixel of slack goes to the right and the bottom.
        const LONG w = static_cast<LONG>(data->pictureWidth);
        const LONG h = static_cast<LONG>(data->pictureHeight);
        const LONG x0 = x + (static_cast<LONG>(data->width) - w) / 2;
        const LONG y0 = y + (static_cast<LONG>(data->height) - h) / 2;
        if (data->penPixels != nullptr) {
            WriteChunkyPixels(rp, static_cast<ULONG>(x0), static_cast<ULONG>(y0), static_cast<ULONG>(x0 + w - 1),
                              static_cast<ULONG>(y0 + h - 1), data->penPixels, w);
        } else if (data->colourTable != nullptr) {
            WriteLUTPixelArray(data->pixels, 0, 0, static_cast<ULONG>(w), rp, data->colourTable,
                               static_cast<UWORD>(x0), static_cast<UWORD>(y0), static_cast<UWORD>(w),
                               static_cast<UWORD>(h), CTABFMT_XRGB8);
        }
    }
    if (data->visualInfo != nullptr) bevel(rp, data, x, y, draw->imp_State == IDS_SELECTED);
    return 1;
}

IPTR imageDispatcher(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: return newImage(cl, object, msg);
    case OM_DISPOSE: {
        auto *data = static_cast<ImageData *>(INST_DATA(cl, object));
        freeMemory(data->penPixels);
        data->penPixels = nullptr;
        return DoSuperMethodA(cl, object, msg);
    }
    case IM_DRAW:
    case IM_DRAWFRAME: return drawImage(cl, object, msg);
    default: return DoSuperMethodA(cl, object, msg);
    }
}

// --- the button -------------------------------------------------------------------------
IPTR newButton(Class *cl, Object *object, Msg msg) {
    auto *made = reinterpret_cast<Object *>(DoSuperMethodA(cl, object, msg));
    if (made == nullptr) return 0;
    const TagItem *tags = attrsOf(msg);
    const TagItem imageTags[] = {
        {IA_Width, GetTagData(GA_Width, 0, tags)},
        {IA_Height, GetTagData(GA_Height, 0, tags)},
        {GT_VisualInfo, GetTagData(GT_VisualInfo, 0, tags)},
        {TBIA_Pens, GetTagData(TBIA_Pens, 0, tags)},
        {TBIA_ColourTable, GetTagData(TBIA_ColourTable, 0, tags)},
        {TBIA_Image, GetTagData(TBIA_Image, 0, tags)},
        {TAG_DONE, 0},
    };
    auto *data = static_cast<ButtonData *>(INST_DATA(cl, made));
    data->image = NewObjectA(reinterpret_cast<Class *>(cl->cl_UserData), nullptr, imageTags);
    if (data->image == nullptr) {
        BoopsiMsg dispose{OM_DISPOSE};
        CoerceMethodA(cl, made, &dispose);
        return 0;
    }
    const TagItem setImage[] = {{GA_Image, reinterpret_cast<uintptr_t>(data->image)}, {TAG_DONE, 0}};
    SetAttrsA(made, setImage);
    return reinterpret_cast<IPTR>(made);
}

IPTR buttonDispatcher(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: return newButton(cl, object, msg);
    case OM_DISPOSE: {
        auto *data = static_cast<ButtonData *>(INST_DATA(cl, object));
        DisposeObject(data->image);
        data->image = nullptr;
        return DoSuperMethodA(cl, object, msg);
    }
    default: return DoSuperMethodA(cl, object, msg);
    }
}

}  // namespace

Class *makeToolbarClasses() {
    Class *button = MakeClass(nullptr, "buttongclass", nullptr, sizeof(ButtonData), 0);
    if (button == nullptr) return nullptr;
    button->cl_Dispatcher.h_Entry = buttonDispatcher;
    Class *image = MakeClass(nullptr, "imageclass", nullptr, sizeof(ImageData), 0);
    if (image == nullptr) {
        FreeClass(button);
        return nullptr;
    }
    image->cl_Dispatcher.h_Entry = imageDispatcher;
    button->cl_UserData = reinterpret_cast<IPTR>(image);
    return button;
}

void freeToolbarClasses(Class *buttonClass) {
    auto *image = reinterpret_cast<Class *>(buttonClass->cl_UserData);
    if (FreeClass(buttonClass) && image != nullptr) FreeClass(image);
}

ClassRecord toolbarClassTable[] = {
    {makeToolbarClasses, freeToolbarClasses, nullptr},
    {nullptr, nullptr, nullptr},
};
