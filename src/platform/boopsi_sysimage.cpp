// sysiclass: the arrows of the scroll bars, sized to fit the borders of a
// window with a size gadget.
#include <algorithm>

#include "boopsi_private.h"
#include "intuition_private.h"

namespace {

constexpr std::array<AttrField<SysImageData>, 3> kSysImageAttrs{{
    {SYSIA_Which, &SysImageData::which, true},
    {SYSIA_Size, &SysImageData::size, true},
    {SYSIA_DrawInfo, &SysImageData::drawInfo, true},
}};

// Up and down arrows are as wide as the right border, left and right ones as
// high as the bottom border; the other side is the arrow's own length.
constexpr WORD kArrowLength = 16;
// The height given to up and down arrows when none was set.
constexpr WORD kArrowHeight = 11;

// The range test needs the four arrow constants to be consecutive. Other images get no default
// size here and are not drawn.
bool isArrow(IPTR which) { return which >= LEFTIMAGE && which <= DOWNIMAGE; }

void drawArrow(RastPort *rastPort, IPTR which, LONG left, LONG top, LONG width, LONG height, UWORD pen) {
    // A filled triangle, one row (or column) growing by a pixel on each side.
    const bool upright = which == UPIMAGE || which == DOWNIMAGE;
    // span is the side the triangle widens across, depth the number of rows or columns it takes
    // along the other side.
    const LONG span = upright ? width : height;
    // Each step adds two pixels of width, hence the halved span; the 4 keeps the triangle clear of
    // the edges. An up arrow 16 wide and 11 high gets min(12 / 2, 7) = 6 rows. Tiny images still
    // get one.
    const LONG depth = std::max<LONG>(1, std::min<LONG>((span - 4) / 2, (upright ? height : width) - 4));
    const LONG centreX = left + width / 2, centreY = top + height / 2;
    for (LONG step = 0; step < depth; ++step) {
        // Step 0 is the tip, two pixels wide, and each row is 2 * reach + 2 long, so six rows run
        // from 2 to 12 pixels.
        const LONG reach = step;  // half the row's length
        switch (which) {
            case UPIMAGE:
                fillBox(rastPort, pen, centreX - reach - 1, centreY - depth / 2 + step, 2 * reach + 2, 1);
                break;
            case DOWNIMAGE:
                // The down and right arrows start at the far side and step backwards, so the same
                // growing rows point the other way.
                fillBox(rastPort, pen, centreX - reach - 1, centreY + depth / 2 - step, 2 * reach + 2, 1);
                break;
            case LEFTIMAGE:
                fillBox(rastPort, pen, centreX - depth / 2 + step, centreY - reach - 1, 1, 2 * reach + 2);
                break;
            // This is RIGHTIMAGE, because draw lets only the four arrows through.
            default: fillBox(rastPort, pen, centreX + depth / 2 - step, centreY - reach - 1, 1, 2 * reach + 2); break;
        }
    }
}

IPTR draw(Class *cl, Object *object, const impDraw *message) {
    // Position and size live in the superclass's instance data, the arrow's kind in this class's
    // own.
    const auto *image = static_cast<const Image *>(INST_DATA(cl->cl_Super, object));
    const auto *data = static_cast<const SysImageData *>(INST_DATA(cl, object));
    if (message->imp_RPort == nullptr || !isArrow(data->which)) return 0;
    // The DrawInfo sent with the message takes precedence; the one given as SYSIA_DrawInfo is the
    // fallback.
    const auto *drawInfo =
        message->imp_DrInfo != nullptr ? message->imp_DrInfo : reinterpret_cast<const DrawInfo *>(data->drawInfo);
    const LONG left = message->imp_Offset.X + image->LeftEdge, top = message->imp_Offset.Y + image->TopEdge;
    const bool selected = message->imp_State == IDS_SELECTED || message->imp_State == IDS_INACTIVESELECTED;
    // The background goes down first, as bevel and arrow are painted over it. A selected image
    // swaps both pens together, so the arrow stays distinct from its fill.
    fillBox(message->imp_RPort, drawPen(drawInfo, selected ? FILLPEN : BACKGROUNDPEN), left, top, image->Width,
            image->Height);
    drawBevel(message->imp_RPort, left, top, image->Width, image->Height, selected, drawInfo);
    drawArrow(message->imp_RPort, data->which, left, top, image->Width, image->Height,
              drawPen(drawInfo, selected ? FILLTEXTPEN : TEXTPEN));
    return 1;
}

}  // namespace

IPTR sysImageDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
        case OM_NEW: {
            // The object must exist and have its attributes stored before the size can be chosen,
            // because that depends on which.
            auto *made = reinterpret_cast<Object *>(recordDispatch(kSysImageAttrs, cl, object, msg));
            if (made == nullptr) return 0;
            auto *image = static_cast<Image *>(INST_DATA(cl->cl_Super, made));
            const auto *data = static_cast<const SysImageData *>(INST_DATA(cl, made));
            const bool upright = data->which == UPIMAGE || data->which == DOWNIMAGE;
            // A width of 0 is taken as not given, and any other value is kept. Width and height
            // are tested separately, so a caller may set just one of them.
            if (isArrow(data->which) && image->Width == 0) {
                image->Width = upright ? static_cast<WORD>(kSizeGadgetWidth) : kArrowLength;
            }
            if (isArrow(data->which) && image->Height == 0) {
                image->Height = upright ? kArrowHeight : static_cast<WORD>(kSizeGadgetHeight);
            }
            return reinterpret_cast<IPTR>(made);
        }
        case IM_DRAW:
        // Both methods draw at the Image's own size; draw reads no frame dimensions from the
        // message.
        case IM_DRAWFRAME: return draw(cl, object, reinterpret_cast<impDraw *>(msg));
        default: return recordDispatch(kSysImageAttrs, cl, object, msg);
    }
}
