/*
 * Keeps a 16-bit video layer in step with the framebuffer. setUpOverlay creates the layer at the
 * framebuffer's size, attaches it to the window and paints the colour key. After that,
 * renderOverlay and fillOverlay clip to the layer, lock it, write 5-6-5 pixels into its memory and
 * unlock it. The display->overlay record of handle, width and height is shared by all of this; its
 * width, not the framebuffer's, sets the layer's row stride.
 */
#include "render/overlay.h"

#include <algorithm>

#include "base/resources.h"
#include "platform/cgxvideo.h"
#include "platform/graphics.h"
#include "platform/intuition.h"
#include "render/display_value.h"
#include "render/render_target.h"

namespace {

// The layer's pixels are least significant byte first on every host.
inline void storeLayerPixel(UBYTE *at, ULONG value) {
    // Byte stores keep this order whatever the host's endianness: 0xF81F is written as 0x1F, then
    // 0xF8.
    at[0] = static_cast<UBYTE>(value);
    at[1] = static_cast<UBYTE>(value >> 8);
}

// The rectangle cut to what both the framebuffer and the layer hold: after
// the server's desktop grew the framebuffer can outrun the layer until the
// next render-mode choice makes a new one.
bool clipToLayer(const RenderTarget *display, LONG *x, LONG *y, LONG *width, LONG *height) {
    // Changes the rectangle in place, but only when something is left of it; on false the
    // arguments keep their values.
    const int64_t right = std::min<int64_t>(display->overlay.width, display->framebuffer.width);
    const int64_t bottom = std::min<int64_t>(display->overlay.height, display->framebuffer.height);
    const int64_t x1 = std::max<int64_t>(*x, 0), y1 = std::max<int64_t>(*y, 0);
    // The right edge comes from the original x, so cutting the left side also shrinks the width: x
    // -5 with width 20 becomes x 0 with width 15.
    const int64_t x2 = std::min<int64_t>(int64_t{*x} + *width, right);
    const int64_t y2 = std::min<int64_t>(int64_t{*y} + *height, bottom);
    if (x2 <= x1 || y2 <= y1) return false;
    *x = static_cast<LONG>(x1);
    *y = static_cast<LONG>(y1);
    *width = static_cast<LONG>(x2 - x1);
    *height = static_cast<LONG>(y2 - y1);
    return true;
}

// A non-null result means the layer is locked, and the caller has to unlock it when its writing is
// done. The base address is asked for after locking and must not be kept past the unlock.
UBYTE *lockedLayer(RenderTarget *display) {
    if (CGXVideoBase == nullptr || display->overlay.layer == nullptr || display->framebuffer.pixels == nullptr)
        return nullptr;
    if (LockVLayer(display->overlay.layer) == 0) return nullptr;
    return reinterpret_cast<UBYTE *>(GetVLayerAttr(display->overlay.layer, VOA_BaseAddress));
}

// Source and layer rows are stepped separately, since the two widths can differ once the
// framebuffer has changed size. x and y address the same pixel in both, so the rectangle must
// already be clipped to both.
template <typename Stored, typename Convert>
void copyRows(const RenderTarget *display, UBYTE *base, LONG x, LONG y, LONG width, LONG height, Convert convert) {
    const Framebuffer &framebuffer = display->framebuffer;
    for (LONG row = y; row < y + height; ++row) {
        const Stored *in = reinterpret_cast<const Stored *>(framebuffer.pixels) + size_t(row) * framebuffer.width + x;
        UBYTE *out = base + (size_t(row) * display->overlay.width + size_t(x)) * 2;
        for (LONG i = 0; i < width; ++i, out += 2) storeLayerPixel(out, convert(in[i]));
    }
}

}  // namespace

// Two-byte values are 5-6-5 already and are just masked. Others go through their 0x00RRGGBB
// colour: 0x00FF8000 becomes 0xFC00.
ULONG layerValueOf(ULONG storedValue, ULONG bytesPerPixel, const ULONG colourTable[256]) {
    if (bytesPerPixel == 2) return storedValue & 0xFFFF;
    return rgb565OfXrgb(bytesPerPixel == 1 ? colourTable[storedValue & 0xFF] : storedValue);
}

bool setUpOverlay(RenderTarget *display, const OverlayPlace &place) {
    // The previous layer goes first, so calling this again replaces the layer instead of leaking
    // it; a failure below leaves no overlay.
    freeOverlay(display);
    if (CGXVideoBase == nullptr || place.window == nullptr || display->framebuffer.pixels == nullptr) return false;
    const Framebuffer &framebuffer = display->framebuffer;
    ULONG error = 0;
    const TagItem layerTags[] = {{VOA_SrcType, SRCFMT_RGB16PC},
                                 {VOA_SrcWidth, framebuffer.width},
                                 {VOA_SrcHeight, framebuffer.height},
                                 {VOA_UseColorKey, TRUE},
                                 {VOA_Error, reinterpret_cast<IPTR>(&error)},
                                 {TAG_DONE, 0}};
    APTR layer = CreateVLayerHandleTagList(place.screen, layerTags);
    if (layer == nullptr) return false;
    const Window *window = place.window;
    // The margins count from the window's outer edges and the indents from inside its borders, so
    // each border is subtracted: a margin of 10 with a border of 4 gives an indent of 6.
    const TagItem attachTags[] = {{VOA_LeftIndent, static_cast<IPTR>(display->marginLeft - window->BorderLeft)},
                                  {VOA_TopIndent, static_cast<IPTR>(display->marginTop - window->BorderTop)},
                                  {VOA_RightIndent, static_cast<IPTR>(place.marginRight - window->BorderRight)},
                                  {VOA_BottomIndent, static_cast<IPTR>(place.marginBottom - window->BorderBottom)},
                                  {TAG_DONE, 0}};
    // Nonzero means the attach failed. The handle is not in display->overlay yet, so freeOverlay
    // could not find it and it has to be deleted here.
    if (AttachVLayerTagList(layer, place.window, attachTags) != 0) {
        DeleteVLayerHandle(layer);
        return false;
    }
    // Stored before painting, because paintColourKey reads the handle from display->overlay.
    display->overlay = {layer, framebuffer.width, framebuffer.height};
    paintColourKey(display);
    return true;
}

void freeOverlay(RenderTarget *display) {
    // The layer is detached from its window before its handle is deleted.
    if (CGXVideoBase != nullptr && display->overlay.layer != nullptr) {
        DetachVLayer(display->overlay.layer);
        DeleteVLayerHandle(display->overlay.layer);
    }
    // With the handle null and the size zero, later drawing calls clip to nothing and
    // paintColourKey returns early.
    display->overlay = {nullptr, 0, 0};
}

bool overlayExists(const RenderTarget *display) { return display->overlay.layer != nullptr; }

void paintColourKey(RenderTarget *display) {
    if (CGXVideoBase == nullptr || display->overlay.layer == nullptr || display->rastPort == nullptr) return;
    // RectFill takes inclusive corners, so an empty view would put the right or bottom edge before
    // the left or top one.
    if (display->viewWidth < 1 || display->viewHeight < 1) return;
    const auto pen = static_cast<ULONG>(GetVLayerAttr(display->overlay.layer, VOA_ColorKeyPen));
    SetAPen(display->rastPort, pen);
    RectFill(display->rastPort, display->marginLeft, display->marginTop, display->marginLeft + display->viewWidth - 1,
             display->marginTop + display->viewHeight - 1);
}

void renderOverlay(RenderTarget *display, LONG x, LONG y, LONG width, LONG height) {
    // Clipping comes before the lock, so a rectangle with nothing to draw never locks the layer.
    if (!clipToLayer(display, &x, &y, &width, &height)) return;
    UBYTE *base = lockedLayer(display);
    if (base == nullptr) return;
    const Framebuffer &framebuffer = display->framebuffer;
    switch (framebuffer.bytesPerPixel) {
    case 1: {
        // Converting the 256 colours once leaves a single lookup for each pixel.
        ULONG table[256];
        for (ULONG i = 0; i < 256; ++i) table[i] = rgb565OfXrgb(framebuffer.colourTable[i]);
        copyRows<UBYTE>(display, base, x, y, width, height, [&table](UBYTE v) { return table[v]; });
        break;
    }
    case 2: copyRows<UWORD>(display, base, x, y, width, height, [](UWORD v) { return ULONG{v}; }); break;
    case 4: copyRows<ULONG>(display, base, x, y, width, height, [](ULONG v) { return rgb565OfXrgb(v); }); break;
    default: break;
    }
    // Reached from every case, including pixel sizes that copy nothing, so the lock is released
    // each time.
    UnlockVLayer(display->overlay.layer);
}

void fillOverlay(RenderTarget *display, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
    if (!clipToLayer(display, &x, &y, &width, &height)) return;
    UBYTE *base = lockedLayer(display);
    if (base == nullptr) return;
    // One value serves the whole fill, so it is converted once, outside the loops.
    const ULONG value =
        layerValueOf(storedValue, display->framebuffer.bytesPerPixel, display->framebuffer.colourTable);
    for (LONG row = y; row < y + height; ++row) {
        UBYTE *out = base + (size_t(row) * display->overlay.width + size_t(x)) * 2;
        for (LONG i = 0; i < width; ++i, out += 2) storeLayerPixel(out, value);
    }
    UnlockVLayer(display->overlay.layer);
}
