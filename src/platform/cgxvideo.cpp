// Video layers: made for a screen, attached to one of its windows, written
// through their memory while locked. The host shows them by what the window
// shows: presentation composes them in (cgxvideo_present.cpp).
#include <algorithm>

#include "cgxvideo_private.h"
#include "exec.h"
#include "graphics_clip.h"
#include "intuition_private.h"

namespace {

// Layers larger than any display are not worth their memory.
constexpr ULONG kLargestSide = 16384;
// The colour key: a colour pictures seldom hold, kept to the layer's area anyway.
constexpr ULONG kKeyRed = 0xFF, kKeyGreen = 0x00, kKeyBlue = 0xFE;

VideoLayer *layerOf(APTR handle) { return static_cast<VideoLayer *>(handle); }

void storeError(const TagItem *tags, ULONG error) {
    auto *code = reinterpret_cast<ULONG *>(GetTagData(VOA_Error, 0, tags));
    if (code != nullptr) *code = error;
}

bool hostShowsLayers() { return host().videoLayers != nullptr && host().videoLayers(); }

// What the window shows of the layer changed: the host is given it at the next presentation.
void damageLayerArea(VideoLayer *layer) {
    if (layer->window == nullptr || !windowIsOpen(layer->window)) return;
    const LayerArea area = layerArea(*layer);
    BitMap *bitMap = recordOf(layer->window)->bitMap;
    ClippedBox box;
    if (clipToBitMap(bitMap, area.x, area.y, area.width, area.height, &box)) markDamage(bitMap, box);
}

}  // namespace

LayerArea layerArea(const VideoLayer &layer) {
    const Window *window = layer.window;
    if (window == nullptr) return {0, 0, 0, 0};
    const LONG left = window->BorderLeft + layer.leftIndent;
    const LONG top = window->BorderTop + layer.topIndent;
    const LONG right = window->Width - window->BorderRight - layer.rightIndent;
    const LONG bottom = window->Height - window->BorderBottom - layer.bottomIndent;
    return {left, top, std::max<LONG>(right - left, 0), std::max<LONG>(bottom - top, 0)};
}

APTR CreateVLayerHandleTagList(Screen *screen, const TagItem *tags) {
    storeError(tags, VOERR_OK);
    if (screen == nullptr || !hostShowsLayers()) {
        storeError(tags, VOERR_INVSCRMODE);
        return nullptr;
    }
    if (GetTagData(VOA_SrcType, SRCFMT_RGB16PC, tags) != SRCFMT_RGB16PC) {
        storeError(tags, VOERR_INVSRCFMT);
        return nullptr;
    }
    const auto width = static_cast<ULONG>(GetTagData(VOA_SrcWidth, 0, tags));
    const auto height = static_cast<ULONG>(GetTagData(VOA_SrcHeight, 0, tags));
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
        storeError(tags, VOERR_NOMEM);
        return nullptr;
    }
    auto *memory = static_cast<UBYTE *>(AllocVec(width * height * 2, MEMF_CLEAR));
    if (memory == nullptr) {
        storeError(tags, VOERR_NOMEM);
        return nullptr;
    }
    const LONG pen = ObtainPen(screen->ViewPort.ColorMap, -1, kKeyRed * 0x01010101UL, kKeyGreen * 0x01010101UL,
                               kKeyBlue * 0x01010101UL, PEN_EXCLUSIVE);
    if (pen < 0) {
        FreeVec(memory);
        storeError(tags, VOERR_NOCOLORKEY);
        return nullptr;
    }
    auto *layer = static_cast<VideoLayer *>(AllocVec(sizeof(VideoLayer), MEMF_CLEAR));
    if (layer == nullptr) {
        ReleasePen(screen->ViewPort.ColorMap, static_cast<ULONG>(pen));
        FreeVec(memory);
        storeError(tags, VOERR_NOMEM);
        return nullptr;
    }
    layer->screen = screen;
    layer->width = width;
    layer->height = height;
    layer->memory = memory;
    layer->keyPen = pen;
    return layer;
}

void DeleteVLayerHandle(APTR handle) {
    VideoLayer *layer = layerOf(handle);
    if (layer == nullptr) return;
    DetachVLayer(layer);
    ReleasePen(layer->screen->ViewPort.ColorMap, static_cast<ULONG>(layer->keyPen));
    FreeVec(layer->memory);
    FreeVec(layer);
}

ULONG AttachVLayerTagList(APTR handle, Window *window, const TagItem *tags) {
    VideoLayer *layer = layerOf(handle);
    if (layer == nullptr || !windowIsOpen(window) || window->WScreen != layer->screen) return VOERR_INVSCRMODE;
    WindowRecord *record = recordOf(window);
    // One layer a window, one window a layer.
    if (record->videoLayer != nullptr || layer->window != nullptr) return VOERR_INVSCRMODE;
    layer->leftIndent = static_cast<LONG>(GetTagData(VOA_LeftIndent, 0, tags));
    layer->topIndent = static_cast<LONG>(GetTagData(VOA_TopIndent, 0, tags));
    layer->rightIndent = static_cast<LONG>(GetTagData(VOA_RightIndent, 0, tags));
    layer->bottomIndent = static_cast<LONG>(GetTagData(VOA_BottomIndent, 0, tags));
    layer->window = window;
    record->videoLayer = layer;
    damageLayerArea(layer);
    return VOERR_OK;
}

void DetachVLayer(APTR handle) {
    VideoLayer *layer = layerOf(handle);
    if (layer == nullptr || layer->window == nullptr) return;
    if (windowIsOpen(layer->window)) {
        damageLayerArea(layer);
        recordOf(layer->window)->videoLayer = nullptr;
    }
    layer->window = nullptr;
}

IPTR GetVLayerAttr(APTR handle, Tag attribute) {
    const VideoLayer *layer = layerOf(handle);
    if (layer == nullptr) return 0;
    switch (attribute) {
    case VOA_ColorKeyPen: return static_cast<IPTR>(layer->keyPen);
    case VOA_BaseAddress: return reinterpret_cast<IPTR>(layer->memory);
    case VOA_SrcWidth: return layer->width;
    case VOA_SrcHeight: return layer->height;
    case VOA_SrcType: return SRCFMT_RGB16PC;
    default: return 0;
    }
}

ULONG LockVLayer(APTR handle) {
    VideoLayer *layer = layerOf(handle);
    if (layer == nullptr || layer->locked) return 0;
    layer->locked = true;
    return 1;
}

void UnlockVLayer(APTR handle) {
    VideoLayer *layer = layerOf(handle);
    if (layer == nullptr || !layer->locked) return;
    layer->locked = false;
    damageLayerArea(layer);
}

void forgetVideoLayer(WindowRecord *record) {
    if (record->videoLayer != nullptr) record->videoLayer->window = nullptr;
    record->videoLayer = nullptr;
    FreeBitMap(record->composed);
    record->composed = nullptr;
}
