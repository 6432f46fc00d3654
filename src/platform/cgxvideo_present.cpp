// What the host is given of a window with a video layer: the window's own
// picture, except where it shows the colour key inside the layer's area;
// there the layer's pixel, stretched to the area, takes its place.
#include <algorithm>
#include <vector>

#include "cgxvideo_private.h"
#include "cybergraphics.h"
#include "graphics_clip.h"
#include "intuition_private.h"

namespace {

// A byte of each field, its top bits repeated below so that full 5 and 6
// bits give 0xFF.
ULONG xrgbOfLayerPixel(const UBYTE *pixel) {
    const ULONG v = ULONG{pixel[0]} | (ULONG{pixel[1]} << 8);
    const ULONG red = (v >> 11) & 0x1F, green = (v >> 5) & 0x3F, blue = v & 0x1F;
    return (((red << 3) | (red >> 2)) << 16) | (((green << 2) | (green >> 4)) << 8) | ((blue << 3) | (blue >> 2));
}

// The composed picture, as large as the window's, in 0x00RRGGBB words.
BitMap *composedPicture(WindowRecord *record) {
    const BitMap *own = record->bitMap;
    BitMap *composed = record->composed;
    if (composed != nullptr && composed->Width == own->Width && composed->Rows == own->Rows) return composed;
    FreeBitMap(composed);
    record->composed = AllocBitMap(own->Width, own->Rows, 24, BMF_CLEAR | BMF_DISPLAYABLE, nullptr);
    return record->composed;
}

void composeBox(const VideoLayer &layer, const BitMap *own, BitMap *composed, const HostBox &box,
                std::vector<LONG> &sourceColumns) {
    const LayerArea area = layerArea(layer);
    const bool trueColour = isTrueColour(own);
    ULONG palette[256];
    bitMapPalette(own, palette);
    const ULONG key = trueColour ? palette[layer.keyPen & 0xFF] : ULONG(layer.keyPen);
    // The layer column under each column of the box, -1 outside the area.
    sourceColumns.resize(static_cast<size_t>(box.width));
    for (int i = 0; i < box.width; ++i) {
        const int64_t x = int64_t{box.x} + i - area.x;
        sourceColumns[size_t(i)] =
            x >= 0 && x < area.width ? static_cast<LONG>(x * layer.width / area.width) : -1;
    }
    for (int row = box.y; row < box.y + box.height; ++row) {
        ULONG *out = trueColourRow(composed, row) + box.x;
        const int64_t y = int64_t{row} - area.y;
        const UBYTE *layerRow = y >= 0 && y < area.height
                                    ? layer.memory + size_t(y * layer.height / area.height) * layer.width * 2
                                    : nullptr;
        if (trueColour) {
            const ULONG *in = trueColourRow(own, row) + box.x;
            for (int i = 0; i < box.width; ++i) {
                const LONG column = sourceColumns[size_t(i)];
                out[i] = layerRow != nullptr && column >= 0 && (in[i] & 0x00FFFFFF) == key
                             ? xrgbOfLayerPixel(layerRow + size_t(column) * 2)
                             : in[i];
            }
        } else {
            const UBYTE *in = pixelRow(own, row) + box.x;
            for (int i = 0; i < box.width; ++i) {
                const LONG column = sourceColumns[size_t(i)];
                out[i] = layerRow != nullptr && column >= 0 && in[i] == key
                             ? xrgbOfLayerPixel(layerRow + size_t(column) * 2)
                             : palette[in[i]];
            }
        }
    }
}

}  // namespace

void presentWindow(WindowRecord *record, const ShownBoxes &shown) {
    const VideoLayer *layer = record->videoLayer;
    BitMap *own = record->bitMap;
    if (layer == nullptr || own == nullptr || own->Memory == nullptr) {
        presentBitMap(record->host, own, shown);
        return;
    }
    const std::vector<HostBox> boxes = boxesToShow(own, shown);
    BitMap *composed = composedPicture(record);
    if (host().showBitMap == nullptr || boxes.empty()) return;
    if (composed == nullptr) {
        // Without room for the composition the window's own picture still shows.
        host().showBitMap(record->host, own, boxes.data(), static_cast<int>(boxes.size()));
        return;
    }
    std::vector<LONG> sourceColumns;
    for (const HostBox &box : boxes) composeBox(*layer, own, composed, box, sourceColumns);
    host().showBitMap(record->host, composed, boxes.data(), static_cast<int>(boxes.size()));
}
