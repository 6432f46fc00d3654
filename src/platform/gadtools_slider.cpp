// SLIDER_KIND: a knob in a track that picks a level between a minimum and a
// maximum, with the level written beside it. The program follows the level
// through the messages: GADGETDOWN on the press, MOUSEMOVE for every new
// level while the user works it, GADGETUP on the release; each has the level
// in its Code and the slider in IAddress.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gadtools_private.h"
#include "intuition_private.h"

namespace {

constexpr WORD kLevelGap = 4;  // between the track and the level shown beside it
constexpr WORD kMinKnob = 8;

// Along the slider's axis: the track's inner length and the knob's length and place.
struct Axis {
    LONG length, knob, start;
};

Axis axisOf(const SliderState &slider, const IBox &box) {
    Axis a{};
    const LONG inner = std::max<LONG>(0, (slider.vertical ? box.Height : box.Width) - 4);
    const LONG levels = static_cast<LONG>(std::min<int64_t>(int64_t{slider.max} - slider.min + 1, 0x7FFFFFFF));
    a.length = inner;
    a.knob = std::min<LONG>(inner, std::max<LONG>(kMinKnob, inner / std::max<LONG>(1, levels)));
    const int64_t span = int64_t{slider.max} - slider.min;
    a.start = span > 0 ? static_cast<LONG>((int64_t{slider.level} - slider.min) * (inner - a.knob) / span) : 0;
    return a;
}

// The level of the knob placed at offset along the track, to the nearest.
LONG levelAt(const SliderState &slider, const Axis &a, LONG offset) {
    const LONG room = a.length - a.knob;
    if (room <= 0) return slider.min;
    const int64_t span = int64_t{slider.max} - slider.min;
    const int64_t at = std::clamp<int64_t>(offset, 0, room);
    return static_cast<LONG>(slider.min + (at * span + room / 2) / room);
}

LONG levelWidth(const GadToolsData *data, RastPort *rastPort) {
    const SliderState &slider = data->slider;
    if (slider.levelFormat == nullptr) return 0;
    if (slider.maxLevelLen > 0) return slider.maxLevelLen * TextLength(rastPort, "0", 1);
    char text[32];
    formatNumber(slider.levelFormat, slider.min, text, sizeof text);
    LONG width = TextLength(rastPort, text, static_cast<ULONG>(std::strlen(text)));
    formatNumber(slider.levelFormat, slider.max, text, sizeof text);
    return std::max<LONG>(width, TextLength(rastPort, text, static_cast<ULONG>(std::strlen(text))));
}

// Where the level is written: beside the track on the side it was placed.
IBox levelBox(const GadToolsData *data, RastPort *rastPort, const IBox &box) {
    const LONG width = levelWidth(data, rastPort), height = fontHeight(rastPort);
    const LONG middle = box.Top + (box.Height - height) / 2;
    const ULONG place = data->slider.levelPlace;
    LONG x = box.Left - kLevelGap - width, y = middle;
    if (place & PLACETEXT_RIGHT) x = box.Left + box.Width + kLevelGap;
    if (place & (PLACETEXT_ABOVE | PLACETEXT_BELOW)) {
        x = box.Left + (box.Width - width) / 2;
        y = (place & PLACETEXT_ABOVE) ? box.Top - height - 2 : box.Top + box.Height + 2;
    }
    return IBox{static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(width), static_cast<WORD>(height)};
}

void drawLevel(RastPort *rastPort, const GadToolsData *data, const GadgetInfo *gInfo, const IBox &box) {
    if (data->slider.levelFormat == nullptr) return;
    const DrawInfo *drawInfo = drawInfoOf(data, gInfo);
    TextPen pen(rastPort, fontOf(data, gInfo), drawPen(drawInfo, TEXTPEN));
    const IBox at = levelBox(data, rastPort, box);
    // The old level goes first: a shorter one would leave digits behind.
    fillBox(rastPort, drawPen(drawInfo, BACKGROUNDPEN), at.Left, at.Top, at.Width, at.Height);
    char text[32];
    formatNumber(data->slider.levelFormat, data->slider.level, text, sizeof text);
    printAt(rastPort, at.Left, at.Top, text, fitting(rastPort, text, at.Width + 1));
}

void report(Gadget *gadget, const GadToolsData *data, const gpInput *input, ULONG messageClass) {
    Window *window = input->gpi_GInfo != nullptr ? input->gpi_GInfo->gi_Window : nullptr;
    const UWORD qualifiers = input->gpi_IEvent != nullptr ? input->gpi_IEvent->ie_Qualifier : 0;
    if (windowIsOpen(window)) {
        postMessage(window, messageClass, static_cast<UWORD>(data->slider.level), qualifiers, gadget);
    }
}

// A level the user chose: drawn, and reported as a move when it is new.
void moveTo(Gadget *gadget, GadToolsData *data, gpInput *input, LONG level) {
    if (level == data->slider.level) return;
    data->slider.level = level;
    redrawGadget(reinterpret_cast<Object *>(gadget), input->gpi_GInfo);
    report(gadget, data, input, IDCMP_MOUSEMOVE);
}

LONG along(const SliderState &slider, const gpInput *input) {
    return slider.vertical ? input->gpi_Mouse.Y : input->gpi_Mouse.X;
}

}  // namespace

void renderSlider(RastPort *rastPort, GadToolsData *data, const GadgetInfo *gInfo, const IBox &box) {
    const DrawInfo *drawInfo = drawInfoOf(data, gInfo);
    const SliderState &slider = data->slider;
    fillBox(rastPort, drawPen(drawInfo, BACKGROUNDPEN), box.Left, box.Top, box.Width, box.Height);
    drawBevel(rastPort, box.Left, box.Top, box.Width, box.Height, false, drawInfo);
    const Axis a = axisOf(slider, box);
    IBox knob{static_cast<WORD>(box.Left + 2 + a.start), static_cast<WORD>(box.Top + 2), static_cast<WORD>(a.knob),
              static_cast<WORD>(box.Height - 4)};
    if (slider.vertical) {
        knob = IBox{static_cast<WORD>(box.Left + 2), static_cast<WORD>(box.Top + 2 + a.start),
                    static_cast<WORD>(box.Width - 4), static_cast<WORD>(a.knob)};
    }
    if (knob.Width > 0 && knob.Height > 0) {
        fillBox(rastPort, drawPen(drawInfo, FILLPEN), knob.Left, knob.Top, knob.Width, knob.Height);
        drawBevel(rastPort, knob.Left, knob.Top, knob.Width, knob.Height, slider.dragging, drawInfo);
    }
    drawLevel(rastPort, data, gInfo, box);
}

IBox sliderLabelBox(const GadToolsData *data, const GadgetInfo *gInfo, RastPort *rastPort, const IBox &box) {
    if (data->slider.levelFormat == nullptr) return box;
    // A label on the level's side goes beyond it.
    const ULONG side = data->placement & (PLACETEXT_LEFT | PLACETEXT_RIGHT | PLACETEXT_ABOVE | PLACETEXT_BELOW);
    const ULONG levelSide = data->slider.levelPlace & (PLACETEXT_RIGHT | PLACETEXT_ABOVE | PLACETEXT_BELOW);
    if ((side == 0 ? PLACETEXT_LEFT : side) != (levelSide == 0 ? PLACETEXT_LEFT : levelSide)) return box;
    if (side & (PLACETEXT_ABOVE | PLACETEXT_BELOW)) return box;
    TextPen pen(rastPort, fontOf(data, gInfo), 0);
    const WORD extra = static_cast<WORD>(levelWidth(data, rastPort) + kLevelGap);
    IBox wider = box;
    wider.Width = static_cast<WORD>(wider.Width + extra);
    if (!(side & PLACETEXT_RIGHT)) wider.Left = static_cast<WORD>(wider.Left - extra);
    return wider;
}

IPTR sliderGoActive(Gadget *gadget, GadToolsData *data, gpInput *input) {
    SliderState &slider = data->slider;
    if (input->gpi_IEvent == nullptr) return GMR_NOREUSE;
    const Axis a = axisOf(slider, boxOf(gadget, input->gpi_GInfo));
    const LONG at = along(slider, input) - 2;
    report(gadget, data, input, IDCMP_GADGETDOWN);
    if (at >= a.start && at < a.start + a.knob) {
        slider.dragging = true;
        slider.grab = at - a.start;
        redrawGadget(reinterpret_cast<Object *>(gadget), input->gpi_GInfo);
    } else {
        // Beside the knob: one level towards the pointer.
        moveTo(gadget, data, input, std::clamp<LONG>(slider.level + (at < a.start ? -1 : 1), slider.min, slider.max));
    }
    return GMR_MEANWHILE;
}

IPTR sliderInput(Gadget *gadget, GadToolsData *data, gpInput *input) {
    SliderState &slider = data->slider;
    const InputEvent *event = input->gpi_IEvent;
    if (event == nullptr || event->ie_Class != IECLASS_RAWMOUSE) return GMR_MEANWHILE;
    if (event->ie_Code == SELECTUP || event->ie_Code == MENUDOWN) {
        slider.dragging = false;
        redrawGadget(reinterpret_cast<Object *>(gadget), input->gpi_GInfo);
        if (event->ie_Code == MENUDOWN) return GMR_REUSE;
        if (input->gpi_Termination != nullptr) *input->gpi_Termination = slider.level;
        return GMR_NOREUSE | GMR_VERIFY;
    }
    if (slider.dragging) {
        const Axis a = axisOf(slider, boxOf(gadget, input->gpi_GInfo));
        moveTo(gadget, data, input, levelAt(slider, a, along(slider, input) - 2 - slider.grab));
    }
    return GMR_MEANWHILE;
}

bool setSliderAttr(GadToolsData *data, Tag tag, IPTR value) {
    SliderState &slider = data->slider;
    switch (tag) {
        case GTSL_Min: slider.min = static_cast<LONG>(value); return true;
        case GTSL_Max: slider.max = static_cast<LONG>(value); return true;
        case GTSL_Level: slider.level = static_cast<LONG>(value); return true;
        case GTSL_LevelFormat: slider.levelFormat = reinterpret_cast<CONST_STRPTR>(value); return true;
        case GTSL_MaxLevelLen: slider.maxLevelLen = static_cast<WORD>(std::clamp<IPTR>(value, 0, 30)); return true;
        case GTSL_LevelPlace: slider.levelPlace = static_cast<ULONG>(value); return true;
        case PGA_Freedom: slider.vertical = value == LORIENT_VERT || value == FREEVERT; return true;
        default: return false;
    }
}

void finishSliderAttrs(GadToolsData *data) {
    SliderState &slider = data->slider;
    slider.max = std::max(slider.max, slider.min);
    slider.level = std::clamp(slider.level, slider.min, slider.max);
}

IPTR sliderAttr(const GadToolsData *data, Tag tag, bool *known) {
    const SliderState &slider = data->slider;
    *known = true;
    switch (tag) {
        case GTSL_Min: return static_cast<IPTR>(static_cast<intptr_t>(slider.min));
        case GTSL_Max: return static_cast<IPTR>(static_cast<intptr_t>(slider.max));
        case GTSL_Level: return static_cast<IPTR>(static_cast<intptr_t>(slider.level));
        default: *known = false; return 0;
    }
}
