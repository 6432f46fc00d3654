// propgclass: a knob in a container. The knob shows PGA_Visible of
// PGA_Total at PGA_Top; dragging it or pressing beside it (a page of
// PGA_Visible) moves PGA_Top, and each change is told to the target.
#include <algorithm>

#include "boopsi_private.h"
#include "keymap.h"

namespace {

// recordDispatch works from this table for every method that propDispatch does not handle itself.
constexpr std::array<AttrField<PropData>, 6> kPropAttrs{{
    {PGA_Freedom, &PropData::freedom, true},
    {PGA_Borderless, &PropData::borderless, true},
    {PGA_NewLook, &PropData::newLook, true},
    {PGA_Total, &PropData::total, false},
    {PGA_Visible, &PropData::visible, false},
    {PGA_Top, &PropData::top, false},
}};

// The least knob length in pixels, so that a huge total still leaves something to grab. A
// container shorter than this wins: with 4 pixels inside, the knob is 4 long.
constexpr LONG kMinKnob = 6;

// Values are unsigned 32-bit amounts kept in pointer-sized fields.
LONG amount(IPTR value) { return static_cast<LONG>(std::min<IPTR>(value & 0xFFFFFFFFu, 0x7FFFFFFF)); }

// Any freedom other than FREEHORIZ counts as vertical.
bool vertical(const PropData *data) { return data->freedom != FREEHORIZ; }

// The container along the knob's axis, in the gadget's own coordinates.
struct Track {
    LONG start, length;  // the container's inside
    // knobPos counts from start, not from the gadget's edge, so users of it must add or subtract
    // start.
    LONG knobPos, knobLength;
    LONG range;  // PGA_Top runs over 0 .. range
};

Track trackOf(const PropData *data, const IBox &box) {
    // The one-pixel inset keeps the knob off the bevel that render draws around a bordered
    // container.
    const LONG inset = data->borderless ? 0 : 1;
    Track track{};
    track.start = inset;
    track.length = std::max<LONG>(0, (vertical(data) ? box.Height : box.Width) - 2 * inset);
    const LONG total = amount(data->total), visible = amount(data->visible);
    track.range = std::max<LONG>(0, total - visible);
    track.knobLength = track.length;
    // With 100 pixels, a total of 50 and 10 visible, the knob is 100 * 10 / 50 = 20 long. When
    // everything is visible, or the total is 0, the knob keeps the full length and nothing is
    // divided.
    if (total > 0 && total > visible) {
        track.knobLength = static_cast<LONG>(int64_t{track.length} * visible / total);
        // The minimum is applied first and the container's length last, so the knob never outgrows
        // its track.
        track.knobLength = std::min(track.length, std::max(track.knobLength, kMinKnob));
    }
    // A stored top past the range is limited for this calculation only; data->top stays as it is.
    const LONG top = std::min(amount(data->top), track.range);
    const LONG travel = track.length - track.knobLength;
    // Continuing the example, range is 40 and travel 80, so top 10 puts the knob at 80 * 10 / 40 =
    // 20. The product is 64-bit because two large LONGs would overflow.
    track.knobPos = track.range > 0 ? static_cast<LONG>(int64_t{travel} * top / track.range) : 0;
    return track;
}

IPTR render(Class *cl, Object *object, const gpRender *message) {
    RastPort *rastPort = message->gpr_RPort;
    if (rastPort == nullptr) return 0;
    const auto *gadget = reinterpret_cast<const Gadget *>(object);
    const auto *data = static_cast<const PropData *>(INST_DATA(cl, object));
    const DrawInfo *drawInfo = message->gpr_GInfo != nullptr ? message->gpr_GInfo->gi_DrInfo : nullptr;
    const IBox box = boxOf(gadget, message->gpr_GInfo);
    // The whole box is cleared first, which wipes the knob's old position; the knob must be drawn
    // after it.
    fillBox(rastPort, drawPen(drawInfo, BACKGROUNDPEN), box.Left, box.Top, box.Width, box.Height);
    if (!data->borderless) drawBevel(rastPort, box.Left, box.Top, box.Width, box.Height, true, drawInfo);
    const Track track = trackOf(data, box);
    const LONG inset = track.start;
    // Start from the whole inside; only the axis of movement is then narrowed to the knob, which
    // fills the other one.
    LONG x = box.Left + inset, y = box.Top + inset;
    LONG w = box.Width - 2 * inset, h = box.Height - 2 * inset;
    if (vertical(data)) {
        y += track.knobPos;
        h = track.knobLength;
    } else {
        x += track.knobPos;
        w = track.knobLength;
    }
    const bool held = data->dragging != 0;
    fillBox(rastPort, drawPen(drawInfo, held ? FILLPEN : BACKGROUNDPEN), x, y, w, h);
    drawBevel(rastPort, x, y, w, h, false, drawInfo);
    return 0;
}

LONG along(const PropData *data, const gpInput *input) {
    return vertical(data) ? input->gpi_Mouse.Y : input->gpi_Mouse.X;
}

// Paging and dragging both change the value here. Callers may pass a top outside the range, since
// it is clamped before use.
void moveTo(Class *cl, Object *object, GadgetInfo *gInfo, LONG top, bool interim) {
    auto *data = static_cast<PropData *>(INST_DATA(cl, object));
    const IBox box = boxOf(reinterpret_cast<Gadget *>(object), gInfo);
    top = std::clamp<LONG>(top, 0, trackOf(data, box).range);
    // Mouse moves too small to change the value end here, without a redraw or a message to the
    // target.
    if (top == amount(data->top)) return;
    // Stored before the redraw, because render takes the knob's position from data->top.
    data->top = static_cast<IPTR>(top);
    redrawGadget(object, gInfo);
    const TagItem tags[] = {
        {GA_ID, reinterpret_cast<Gadget *>(object)->GadgetID}, {PGA_Top, static_cast<IPTR>(top)}, {TAG_DONE, 0}};
    notifyTarget(cl, object, gInfo, tags, interim);
}

IPTR goActive(Class *cl, Object *object, gpInput *input) {
    // Activation without an input event is declined.
    if (input->gpi_IEvent == nullptr) return GMR_NOREUSE;
    auto *data = static_cast<PropData *>(INST_DATA(cl, object));
    const IBox box = boxOf(reinterpret_cast<Gadget *>(object), input->gpi_GInfo);
    const Track track = trackOf(data, box);
    const LONG position = along(data, input) - track.start;
    if (position >= track.knobPos && position < track.knobPos + track.knobLength) {
        data->dragging = 1;
        // Remembers where inside the knob it was grabbed, so that the knob does not jump to put
        // its start under the pointer.
        data->grab = static_cast<IPTR>(position - track.knobPos);
        redrawGadget(object, input->gpi_GInfo);
        return GMR_MEANWHILE;
    }
    // Beside the knob: a page towards the press.
    const LONG page = std::max<LONG>(1, amount(data->visible));
    const LONG top = amount(data->top);
    // With 10 visible and top 5, a press before the knob asks for -5, which moveTo turns into 0.
    // dragging stays 0, so later mouse moves do nothing until the button is released.
    moveTo(cl, object, input->gpi_GInfo, position < track.knobPos ? top - page : top + page, false);
    return GMR_MEANWHILE;
}

IPTR handleInput(Class *cl, Object *object, gpInput *input) {
    const InputEvent *event = input->gpi_IEvent;
    if (event == nullptr || event->ie_Class != IECLASS_RAWMOUSE) return GMR_MEANWHILE;
    auto *data = static_cast<PropData *>(INST_DATA(cl, object));
    if (event->ie_Code == SELECTUP) {
        // The release hands the current top to Intuition as the gadget's termination code.
        if (input->gpi_Termination != nullptr) *input->gpi_Termination = static_cast<LONG>(amount(data->top));
        return GMR_NOREUSE | GMR_VERIFY;
    }
    // The menu button ends the interaction and lets Intuition use the event again.
    if (event->ie_Code == MENUDOWN) return GMR_REUSE;
    if (!data->dragging) return GMR_MEANWHILE;
    const IBox box = boxOf(reinterpret_cast<Gadget *>(object), input->gpi_GInfo);
    const Track track = trackOf(data, box);
    const LONG travel = track.length - track.knobLength;
    // A knob that fills its track cannot move, and travel is the divisor below.
    if (travel <= 0) return GMR_MEANWHILE;
    // Undoes the offsets goActive took: the track's start and the grab point. With range 40 and
    // travel 80, knob 21 then gives (840 + 40) / 80 = 11, where plain division would give 10.
    const LONG knob = std::clamp<LONG>(along(data, input) - track.start - static_cast<LONG>(data->grab), 0, travel);
    // Rounded to the nearest value, so that the knob lands where it is put.
    const LONG top = static_cast<LONG>((int64_t{knob} * track.range + travel / 2) / travel);
    moveTo(cl, object, input->gpi_GInfo, top, true);
    return GMR_MEANWHILE;
}

}  // namespace

IPTR propDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
        case GM_RENDER: return render(cl, object, reinterpret_cast<gpRender *>(msg));
        case GM_GOACTIVE: return goActive(cl, object, reinterpret_cast<gpInput *>(msg));
        case GM_HANDLEINPUT: return handleInput(cl, object, reinterpret_cast<gpInput *>(msg));
        case GM_GOINACTIVE: {
            auto *data = static_cast<PropData *>(INST_DATA(cl, object));
            if (data->dragging) {
                // Cleared before the redraw, since render picks the held pen from this flag.
                data->dragging = 0;
                redrawGadget(object, reinterpret_cast<gpGoInactive *>(msg)->gpgi_GInfo);
            }
            return 0;
        }
        default: return recordDispatch(kPropAttrs, cl, object, msg);
    }
}
