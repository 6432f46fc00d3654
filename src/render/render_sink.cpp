#include "render/render_sink.h"

#include "render/render.h"
#include "render/render_target.h"

namespace {

RenderTarget *targetOf(void *target) { return static_cast<RenderTarget *>(target); }

}  // namespace

const UpdateSink kRenderSink = {
    [](void *target) { beginDisplayUpdate(targetOf(target)); },
    [](void *target) { finishDisplayUpdate(targetOf(target)); },
    [](void *target, LONG x, LONG y, LONG width, LONG height) { renderRect(targetOf(target), x, y, width, height); },
    [](void *target, LONG x, LONG y, LONG width, LONG height, ULONG storedValue) {
        fillDisplayRect(targetOf(target), x, y, width, height, storedValue);
    },
    [](void *target, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height) {
        copyDisplayRect(targetOf(target), sourceX, sourceY, x, y, width, height);
    },
    [](void *target, LONG x, LONG y, LONG width, LONG height) { renderRectNow(targetOf(target), x, y, width, height); },
    [](void *target) { catchUpDisplayUpdate(targetOf(target)); },
};
