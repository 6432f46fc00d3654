// buttongclass: a gadget that shows its image pressed while held, tells its
// target when it goes down, and verifies a release over it.
#include "boopsi_private.h"
#include "keymap.h"

namespace {

// Disabled is tested first, so a button that is both selected and disabled gets its own state
// instead of losing one of the two. The result goes only to custom images; render draws a plain
// Image without a state.
ULONG imageState(const Gadget *gadget) {
    const bool selected = (gadget->Flags & GFLG_SELECTED) != 0;
    if (gadget->Flags & GFLG_DISABLED) return selected ? IDS_SELECTEDDISABLED : IDS_DISABLED;
    return selected ? IDS_SELECTED : IDS_NORMAL;
}

IPTR render(Object *object, const gpRender *message) {
    const auto *gadget = reinterpret_cast<const Gadget *>(object);
    const bool selected = (gadget->Flags & GFLG_SELECTED) != 0;
    // The second picture is used only when the gadget is selected, the highlight flag asks for it
    // and it is set. Otherwise GadgetRender serves both states, and a custom image tells them
    // apart by the state it is sent.
    APTR picture = selected && (gadget->Flags & GFLG_GADGHIMAGE) && gadget->SelectRender != nullptr
                       ? gadget->SelectRender
                       : gadget->GadgetRender;
    auto *image = static_cast<Image *>(picture);
    // Without GFLG_GADGIMAGE, GadgetRender may hold a border, so the flag must be checked before
    // anything is read through the Image pointer.
    if (message->gpr_RPort == nullptr || (gadget->Flags & GFLG_GADGIMAGE) == 0 || image == nullptr) return 0;
    const IBox box = boxOf(gadget, message->gpr_GInfo);
    DrawInfo *drawInfo = message->gpr_GInfo != nullptr ? message->gpr_GInfo->gi_DrInfo : nullptr;
    // imageclass puts this depth in each image it makes, so it separates objects that take IM_DRAW
    // from plain Image structures.
    if (image->Depth != CUSTOMIMAGEDEPTH) {
        DrawImage(message->gpr_RPort, image, box.Left, box.Top);
        return 0;
    }
    impDraw draw{IM_DRAW,  message->gpr_RPort,     {box.Left, box.Top}, imageState(gadget),
                 drawInfo, {box.Width, box.Height}};
    return DoMethodA(reinterpret_cast<Object *>(image), reinterpret_cast<Msg>(&draw));
}

void setSelected(Object *object, GadgetInfo *gInfo, bool selected) {
    auto *gadget = reinterpret_cast<Gadget *>(object);
    // Mouse events arrive repeatedly during a hold; leaving early when nothing changes avoids a
    // redraw for each of them. The flag has to be written before redrawGadget, because render
    // reads it back.
    if (((gadget->Flags & GFLG_SELECTED) != 0) == selected) return;
    gadget->Flags = static_cast<UWORD>(selected ? (gadget->Flags | GFLG_SELECTED) : (gadget->Flags & ~GFLG_SELECTED));
    redrawGadget(object, gInfo);
}

void tellTarget(Class *cl, Object *object, GadgetInfo *gInfo) {
    const auto *gadget = reinterpret_cast<const Gadget *>(object);
    const TagItem tags[] = {{GA_ID, gadget->GadgetID}, {TAG_DONE, 0}};
    notifyTarget(cl, object, gInfo, tags, true);
}

bool over(const Gadget *gadget, const gpInput *input) {
    const IBox box = boxOf(gadget, input->gpi_GInfo);
    // The mouse position counts from the gadget's own corner, so only the box's size matters. A
    // width of 20 accepts X from 0 to 19.
    return input->gpi_Mouse.X >= 0 && input->gpi_Mouse.Y >= 0 && input->gpi_Mouse.X < box.Width &&
           input->gpi_Mouse.Y < box.Height;
}

IPTR handleInput(Class *cl, Object *object, gpInput *input) {
    const auto *gadget = reinterpret_cast<const Gadget *>(object);
    const InputEvent *event = input->gpi_IEvent;
    if (event == nullptr) return GMR_MEANWHILE;
    // GFLG_SELECTED doubles as the record of whether the pointer was last seen over the button, so
    // repeats pause when it slides off and resume when it returns.
    if (event->ie_Class == IECLASS_TIMER) {
        // Held down over the button: the target hears it again.
        if (gadget->Flags & GFLG_SELECTED) tellTarget(cl, object, input->gpi_GInfo);
        return GMR_MEANWHILE;
    }
    if (event->ie_Class != IECLASS_RAWMOUSE) return GMR_MEANWHILE;
    switch (event->ie_Code) {
        // The selected flag stays as it is here; GM_GOINACTIVE clears it.
        case SELECTUP: {
            const bool verified = over(gadget, input);
            if (input->gpi_Termination != nullptr) *input->gpi_Termination = 0;
            return GMR_NOREUSE | (verified ? GMR_VERIFY : 0);
        }
        case MENUDOWN: return GMR_REUSE;
        default: setSelected(object, input->gpi_GInfo, over(gadget, input)); return GMR_MEANWHILE;
    }
}

}  // namespace

IPTR buttonDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
        case GM_RENDER: return render(object, reinterpret_cast<gpRender *>(msg));
        case GM_GOACTIVE: {
            auto *input = reinterpret_cast<gpInput *>(msg);
            // Only a press activates a button; the program cannot.
            if (input->gpi_IEvent == nullptr) return GMR_NOREUSE;
            // The button is shown pressed before its target hears of it, so the target's reaction
            // finds the gadget already selected.
            setSelected(object, input->gpi_GInfo, true);
            tellTarget(cl, object, input->gpi_GInfo);
            return GMR_MEANWHILE;
        }
        case GM_HANDLEINPUT: return handleInput(cl, object, reinterpret_cast<gpInput *>(msg));
        case GM_GOINACTIVE: setSelected(object, reinterpret_cast<gpGoInactive *>(msg)->gpgi_GInfo, false); return 0;
        default: return DoSuperMethodA(cl, object, msg);
    }
}
