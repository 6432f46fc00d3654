// LISTVIEW_KIND: the names of an exec list in rows, a scroller beside them.
// A click chooses an entry and reports its ordinal; telling a double click
// from two clicks is the program's (DoubleClick on the messages' times).
#include <algorithm>

#include "gadtools_private.h"
#include "intuition_private.h"

namespace {

constexpr IPTR kNone = ~IPTR{0};
constexpr WORD kFrame = 2;  // the recessed frame and a pixel of air inside it

// Where the parts lie, relative to the gadget's corner.
struct Geometry {
    IBox rows, track, up, down;
    LONG rowHeight, visible;
};

bool in(const IBox &box, LONG x, LONG y) {
    return x >= box.Left && y >= box.Top && x < box.Left + box.Width && y < box.Top + box.Height;
}

Geometry geometryOf(const GadToolsData *data, const GadgetInfo *gInfo, WORD width, WORD height) {
    Geometry g{};
    const ListViewState &list = data->list;
    const WORD scroll = std::clamp<WORD>(list.scrollWidth, 8, std::max<WORD>(8, static_cast<WORD>(width / 2)));
    g.rowHeight = list.itemHeight > 0 ? list.itemHeight : fontHeightOf(data, gInfo) + 1;
    g.rows = IBox{kFrame, kFrame, static_cast<WORD>(std::max(0, width - scroll - 2 * kFrame)),
                  static_cast<WORD>(std::max(0, height - 2 * kFrame))};
    g.visible = std::max<LONG>(1, g.rows.Height / std::max<LONG>(1, g.rowHeight));
    const WORD arrow = static_cast<WORD>(std::clamp<LONG>(scroll - 5, 6, std::max<LONG>(6, height / 3)));
    const WORD x = static_cast<WORD>(width - scroll);
    g.down = IBox{x, static_cast<WORD>(height - arrow), scroll, arrow};
    g.up = IBox{x, static_cast<WORD>(height - 2 * arrow), scroll, arrow};
    g.track = IBox{x, 0, scroll, static_cast<WORD>(std::max(0, height - 2 * arrow))};
    return g;
}

LONG maxTop(const ListViewState &list, const Geometry &g) { return std::max<LONG>(0, listViewCount(list) - g.visible); }

// The knob's place in the track: its top (relative to the track) and height.
void knobOf(const ListViewState &list, const Geometry &g, LONG *top, LONG *height) {
    const LONG count = listViewCount(list), room = std::max<LONG>(0, g.track.Height - 2);
    *height = count <= g.visible ? room : std::max<LONG>(std::min<LONG>(6, room), room * g.visible / count);
    const LONG last = maxTop(list, g);
    *top = 1 + (last > 0 ? (room - *height) * std::min(list.top, last) / last : 0);
}

Node *nodeAt(const ListViewState &list, LONG ordinal) {
    if (list.labels == nullptr || ordinal < 0) return nullptr;
    Node *node = list.labels->lh_Head;
    for (; node != nullptr && node->ln_Succ != nullptr && ordinal > 0; --ordinal) node = node->ln_Succ;
    return node != nullptr && node->ln_Succ != nullptr ? node : nullptr;
}

void drawArrow(RastPort *rastPort, const DrawInfo *drawInfo, const IBox &box, bool pointsUp) {
    fillBox(rastPort, drawPen(drawInfo, BACKGROUNDPEN), box.Left, box.Top, box.Width, box.Height);
    drawBevel(rastPort, box.Left, box.Top, box.Width, box.Height, false, drawInfo);
    // A triangle of rows, each two pixels wider than the last.
    const LONG rows = std::max<LONG>(1, std::min<LONG>((box.Width - 4) / 2, box.Height - 4));
    const LONG centre = box.Left + box.Width / 2, top = box.Top + (box.Height - rows) / 2;
    const UWORD pen = drawPen(drawInfo, TEXTPEN);
    for (LONG i = 0; i < rows; ++i) {
        const LONG half = pointsUp ? i : rows - 1 - i;
        fillBox(rastPort, pen, centre - half - 1, top + i, 2 * half + 2, 1);
    }
}

void drawRows(RastPort *rastPort, const GadToolsData *data, const GadgetInfo *gInfo, const IBox &rows,
              const Geometry &g) {
    const ListViewState &list = data->list;
    const DrawInfo *drawInfo = drawInfoOf(data, gInfo);
    fillBox(rastPort, drawPen(drawInfo, BACKGROUNDPEN), rows.Left, rows.Top, rows.Width, rows.Height);
    TextPen pen(rastPort, fontOf(data, gInfo), drawPen(drawInfo, TEXTPEN));
    const LONG textTop = (g.rowHeight - fontHeight(rastPort)) / 2;
    Node *node = nodeAt(list, list.top);
    for (LONG i = 0; i < g.visible && node != nullptr; ++i, node = node->ln_Succ->ln_Succ ? node->ln_Succ : nullptr) {
        const LONG y = rows.Top + i * g.rowHeight;
        const bool chosen = list.showSelected && list.top + i == list.selected;
        if (chosen) fillBox(rastPort, drawPen(drawInfo, FILLPEN), rows.Left, y, rows.Width, g.rowHeight);
        if (node->ln_Name == nullptr) continue;
        SetAPen(rastPort, drawPen(drawInfo, chosen ? FILLTEXTPEN : TEXTPEN));
        printAt(rastPort, rows.Left + 2, y + textTop, node->ln_Name, fitting(rastPort, node->ln_Name, rows.Width - 4));
    }
}

void clampTop(ListViewState &list, const Geometry &g) { list.top = std::clamp<LONG>(list.top, 0, maxTop(list, g)); }

Geometry geometryOf(const GadToolsData *data, const GadgetInfo *gInfo, const Gadget *gadget) {
    const IBox box = boxOf(gadget, gInfo);
    return geometryOf(data, gInfo, box.Width, box.Height);
}

// Shows the choice in the string gadget that was named for it.
void showChoice(GadToolsData *data, Window *window) {
    ListViewState &list = data->list;
    GadToolsData *display = gadToolsData(list.display);
    if (display == nullptr || (display->kind != STRING_KIND)) return;
    const Node *node = nodeAt(list, list.selected);
    setStringText(display, node != nullptr ? node->ln_Name : "");
    if (windowIsOpen(window)) drawGadgets(window, list.display, 1);
}

void choose(Gadget *gadget, GadToolsData *data, gpInput *input, LONG row) {
    ListViewState &list = data->list;
    if (row == list.selected) return;
    list.selected = row;
    showChoice(data, input->gpi_GInfo != nullptr ? input->gpi_GInfo->gi_Window : nullptr);
    redrawGadget(reinterpret_cast<Object *>(gadget), input->gpi_GInfo);
}

void scrollTo(Gadget *gadget, GadToolsData *data, gpInput *input, const Geometry &g, LONG top) {
    ListViewState &list = data->list;
    const LONG old = list.top;
    list.top = top;
    clampTop(list, g);
    if (list.top != old) redrawGadget(reinterpret_cast<Object *>(gadget), input->gpi_GInfo);
}

// The row under the pointer while the button is held in the rows: beyond
// their top or bottom the list scrolls on by one.
void followRows(Gadget *gadget, GadToolsData *data, gpInput *input, const Geometry &g) {
    ListViewState &list = data->list;
    if (listViewCount(list) == 0) return;  // the program took the list away meanwhile
    const LONG y = input->gpi_Mouse.Y - g.rows.Top;
    LONG row = list.top + (y < 0 ? -1 : y / g.rowHeight);
    if (y >= g.visible * g.rowHeight) row = list.top + g.visible;
    row = std::clamp<LONG>(row, 0, std::max<LONG>(0, listViewCount(list) - 1));
    if (row < list.top) scrollTo(gadget, data, input, g, row);
    if (row >= list.top + g.visible) scrollTo(gadget, data, input, g, row - g.visible + 1);
    choose(gadget, data, input, row);
}

void dragKnob(Gadget *gadget, GadToolsData *data, gpInput *input, const Geometry &g) {
    LONG knobTop = 0, knobHeight = 0;
    knobOf(data->list, g, &knobTop, &knobHeight);
    const LONG room = g.track.Height - 2 - knobHeight, last = maxTop(data->list, g);
    if (room <= 0 || last <= 0) return;
    const LONG at = std::clamp<LONG>(input->gpi_Mouse.Y - g.track.Top - data->list.grab - 1, 0, room);
    scrollTo(gadget, data, input, g, (at * last + room / 2) / room);
}

}  // namespace

LONG listViewCount(const ListViewState &list) {
    if (list.labels == nullptr) return 0;
    LONG count = 0;
    for (const Node *node = list.labels->lh_Head; node != nullptr && node->ln_Succ != nullptr; node = node->ln_Succ) {
        ++count;
    }
    return count;
}

void renderListView(RastPort *rastPort, GadToolsData *data, const GadgetInfo *gInfo, const IBox &box) {
    const DrawInfo *drawInfo = drawInfoOf(data, gInfo);
    const Geometry g = geometryOf(data, gInfo, box.Width, box.Height);
    clampTop(data->list, g);
    const auto at = [&](const IBox &part) {
        return IBox{static_cast<WORD>(box.Left + part.Left), static_cast<WORD>(box.Top + part.Top), part.Width,
                    part.Height};
    };
    const IBox rows = at(g.rows), track = at(g.track);
    drawBevel(rastPort, box.Left, box.Top, box.Width - g.track.Width, box.Height, true, drawInfo);
    fillBox(rastPort, drawPen(drawInfo, BACKGROUNDPEN), box.Left + 1, box.Top + 1, box.Width - g.track.Width - 2, 1);
    drawRows(rastPort, data, gInfo, rows, g);
    // The scroller: a recessed track with a raised knob, then the two arrows.
    fillBox(rastPort, drawPen(drawInfo, BACKGROUNDPEN), track.Left, track.Top, track.Width, track.Height);
    drawBevel(rastPort, track.Left, track.Top, track.Width, track.Height, true, drawInfo);
    LONG knobTop = 0, knobHeight = 0;
    knobOf(data->list, g, &knobTop, &knobHeight);
    if (knobHeight > 0) {
        fillBox(rastPort, drawPen(drawInfo, FILLPEN), track.Left + 2, track.Top + knobTop + 1, track.Width - 4,
                knobHeight - 2);
        drawBevel(rastPort, track.Left + 1, track.Top + knobTop, track.Width - 2, knobHeight, false, drawInfo);
    }
    drawArrow(rastPort, drawInfo, at(g.up), true);
    drawArrow(rastPort, drawInfo, at(g.down), false);
}

IPTR listViewGoActive(Gadget *gadget, GadToolsData *data, gpInput *input) {
    ListViewState &list = data->list;
    list.press = ListViewState::Press::none;
    if (input->gpi_IEvent == nullptr) return GMR_NOREUSE;
    const Geometry g = geometryOf(data, input->gpi_GInfo, gadget);
    const LONG x = input->gpi_Mouse.X, y = input->gpi_Mouse.Y;
    if (in(g.rows, x, y)) {
        const LONG row = list.top + (y - g.rows.Top) / g.rowHeight;
        if (list.readOnly || row >= listViewCount(list) || y - g.rows.Top >= g.visible * g.rowHeight) {
            return GMR_NOREUSE;
        }
        list.press = ListViewState::Press::rows;
        choose(gadget, data, input, row);
    } else if (in(g.up, x, y) || in(g.down, x, y)) {
        const bool up = in(g.up, x, y);
        list.press = up ? ListViewState::Press::up : ListViewState::Press::down;
        scrollTo(gadget, data, input, g, list.top + (up ? -1 : 1));
    } else if (in(g.track, x, y)) {
        LONG knobTop = 0, knobHeight = 0;
        knobOf(list, g, &knobTop, &knobHeight);
        const LONG inTrack = y - g.track.Top;
        if (inTrack >= knobTop && inTrack < knobTop + knobHeight) {
            list.press = ListViewState::Press::knob;
            list.grab = inTrack - knobTop;
        } else {
            list.press = ListViewState::Press::page;
            const LONG page = std::max<LONG>(1, g.visible - 1);
            scrollTo(gadget, data, input, g, list.top + (inTrack < knobTop ? -page : page));
        }
    } else {
        return GMR_NOREUSE;
    }
    return GMR_MEANWHILE;
}

IPTR listViewInput(Gadget *gadget, GadToolsData *data, gpInput *input) {
    ListViewState &list = data->list;
    const InputEvent *event = input->gpi_IEvent;
    if (event == nullptr || event->ie_Class != IECLASS_RAWMOUSE) return GMR_MEANWHILE;
    if (event->ie_Code == MENUDOWN) {
        list.press = ListViewState::Press::none;
        return GMR_REUSE;
    }
    const Geometry g = geometryOf(data, input->gpi_GInfo, gadget);
    if (event->ie_Code == SELECTUP) {
        const bool chose = list.press == ListViewState::Press::rows;
        list.press = ListViewState::Press::none;
        if (!chose) return GMR_NOREUSE;
        if (input->gpi_Termination != nullptr) *input->gpi_Termination = list.selected;
        return GMR_NOREUSE | GMR_VERIFY;
    }
    if (list.press == ListViewState::Press::rows) followRows(gadget, data, input, g);
    if (list.press == ListViewState::Press::knob) dragKnob(gadget, data, input, g);
    return GMR_MEANWHILE;
}

IPTR listViewWheel(Gadget *gadget, GadToolsData *data, const gpWheel *wheel) {
    // Three rows a notch, as desktops scroll their lists.
    constexpr LONG kRowsPerStep = 3;
    ListViewState &list = data->list;
    if (list.labels == nullptr || (gadget->Flags & GFLG_DISABLED)) return 0;
    const Geometry g = geometryOf(data, wheel->gpw_GInfo, gadget);
    const LONG old = list.top;
    list.top -= std::clamp<LONG>(wheel->gpw_Steps, -1000, 1000) * kRowsPerStep;
    clampTop(list, g);
    if (list.top != old) redrawGadget(reinterpret_cast<Object *>(gadget), wheel->gpw_GInfo);
    return 1;
}

bool setListViewAttr(GadToolsData *data, Tag tag, IPTR value) {
    ListViewState &list = data->list;
    switch (tag) {
        case GTLV_Labels: list.labels = value == kNone ? nullptr : reinterpret_cast<List *>(value); return true;
        case GTLV_Top: list.top = static_cast<LONG>(value); return true;
        case GTLV_Selected: list.selected = value == kNone ? -1 : static_cast<LONG>(value); return true;
        case GTLV_ReadOnly: list.readOnly = value != 0; return true;
        case GTLV_ScrollWidth: list.scrollWidth = static_cast<WORD>(value); return true;
        case GTLV_ItemHeight: list.itemHeight = static_cast<WORD>(value); return true;
        case GTLV_ShowSelected:
            list.showSelected = true;
            list.display = reinterpret_cast<Gadget *>(value);
            return true;
        case GTLV_MakeVisible: return true;  // once the rest is known
        default: return false;
    }
}

void finishListViewAttrs(Gadget *gadget, GadToolsData *data, const TagItem *tags, Window *window) {
    ListViewState &list = data->list;
    const Geometry g = geometryOf(data, nullptr, gadget->Width, gadget->Height);
    if (const TagItem *visible = FindTagItem(GTLV_MakeVisible, tags)) {
        const auto wanted = static_cast<LONG>(visible->ti_Data);
        if (wanted < list.top) list.top = wanted;
        if (wanted >= list.top + g.visible) list.top = wanted - g.visible + 1;
    }
    clampTop(list, g);
    if (list.selected >= listViewCount(list)) list.selected = -1;
    if (FindTagItem(GTLV_Selected, tags) != nullptr || FindTagItem(GTLV_Labels, tags) != nullptr) {
        showChoice(data, window);
    }
}

IPTR listViewAttr(const GadToolsData *data, Tag tag, bool *known) {
    const ListViewState &list = data->list;
    *known = true;
    switch (tag) {
        case GTLV_Labels: return reinterpret_cast<IPTR>(list.labels);
        case GTLV_Top: return static_cast<IPTR>(list.top);
        case GTLV_Selected: return list.selected < 0 ? kNone : static_cast<IPTR>(list.selected);
        default: *known = false; return 0;
    }
}
