// Frames per second of a scaled view: the whole of a 1920 × 1080 framebuffer
// drawn again into a 1280 × 720 visible area, by the nearest-pixel and the
// smooth scaler, beside the 1:1 renderer drawing a 1280 × 720 framebuffer
// (the ratio says what scaling costs over showing the same number of
// pixels), and the host's present of such a frame into a window: SDL when a
// display is there (run it under Xvfb or on a desktop), else the headless
// host, which the report names.
//
//     ninja -C build scale_bench && build/bench/scale_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/cybergraphics.h"
#include "platform/graphics.h"
#include "platform/host/host.h"
#include "render/direct.h"
#include "render/render.h"
#include "render/render_target.h"
#include "render/scaled.h"
#include "render/smooth.h"

namespace {

constexpr ULONG kSourceWidth = 1920, kSourceHeight = 1080;
constexpr LONG kViewWidth = 1280, kViewHeight = 720;

// A framebuffer of 0x00RRGGBB pixels (or 5-6-5 ones) that vary everywhere,
// and a window bitmap of the visible area.
struct Scene {
    RenderTarget target{};
    std::vector<ULONG> pixels;
    BitMap *bitMap = nullptr;
    RastPort rastPort{};

    Scene(LONG mode, bool trueColour, ULONG bytesPerPixel, ULONG width, ULONG height) {
        pixels.resize(size_t(width) * height);
        uint32_t seed = 12345;
        auto *bytes = reinterpret_cast<UBYTE *>(pixels.data());
        for (size_t i = 0; i < size_t(width) * height * bytesPerPixel; ++i) {
            seed = seed * 1664525 + 1013904223;
            bytes[i] = UBYTE(seed >> 24);
        }
        Framebuffer &fb = target.framebuffer;
        fb.width = width;
        fb.height = height;
        fb.bytesPerPixel = bytesPerPixel;
        fb.pixels = bytes;
        for (ULONG i = 0; i < 256; ++i) fb.colourTable[i] = i * 0x010101;
        fb.colourCount = 256;
        for (LONG &pen : target.penTable) pen = LONG(&pen - target.penTable);
        target.renderMode = mode;
        target.kind = 1;
        target.trueColour = trueColour ? 1 : 0;
        target.viewWidth = kViewWidth;
        target.viewHeight = kViewHeight;
        bitMap = AllocBitMap(kViewWidth, kViewHeight, trueColour ? 24 : 8, 0, nullptr);
        InitRastPort(&rastPort);
        rastPort.BitMap = bitMap;
        target.rastPort = &rastPort;
        const bool ready = mode == kRenderScaled   ? setUpScaled(&target)
                           : mode == kRenderSmooth ? setUpSmooth(&target)
                                                   : setUpDirect(&target);
        if (!ready) bitMap = nullptr;
    }
    ~Scene() {
        freeDirect(&target);
        freeScaled(&target);
        freeSmooth(&target);
        FreeBitMap(bitMap);
    }
    void draw() {
        renderRect(&target, 0, 0, LONG(target.framebuffer.width), LONG(target.framebuffer.height));
        // What drawing marked is the host's to show; nobody shows it here.
        bitMap->Damage = {};
    }
};

void reportFrames(benchmark::State &state) {
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void drawFrames(benchmark::State &state, LONG mode, bool trueColour, ULONG bytesPerPixel, ULONG width, ULONG height) {
    Scene scene(mode, trueColour, bytesPerPixel, width, height);
    if (scene.bitMap == nullptr) {
        state.SkipWithError("no renderer");
        return;
    }
    for (auto _ : state) {
        scene.draw();
        benchmark::ClobberMemory();
    }
    reportFrames(state);
}

void Direct1280x720(benchmark::State &state) {
    drawFrames(state, kRenderDirect, true, 4, kViewWidth, kViewHeight);
}
void Nearest1920x1080To1280x720(benchmark::State &state) {
    drawFrames(state, kRenderScaled, true, 4, kSourceWidth, kSourceHeight);
}
void Smooth1920x1080To1280x720(benchmark::State &state) {
    drawFrames(state, kRenderSmooth, true, 4, kSourceWidth, kSourceHeight);
}
void Nearest565(benchmark::State &state) { drawFrames(state, kRenderScaled, true, 2, kSourceWidth, kSourceHeight); }
void Smooth565(benchmark::State &state) { drawFrames(state, kRenderSmooth, true, 2, kSourceWidth, kSourceHeight); }
void NearestPens(benchmark::State &state) { drawFrames(state, kRenderScaled, false, 4, kSourceWidth, kSourceHeight); }
void SmoothPens(benchmark::State &state) { drawFrames(state, kRenderSmooth, false, 4, kSourceWidth, kSourceHeight); }

// The host showing one whole scaled frame, as at the end of an update.
void HostPresentOfAScaledFrame(benchmark::State &state) {
    Scene scene(kRenderScaled, true, 4, kSourceWidth, kSourceHeight);
    HostWindowSpec spec{};
    spec.width = kViewWidth;
    spec.height = kViewHeight;
    spec.title = "scale bench";
    HostWindow *window = host().openWindow(spec);
    if (window == nullptr || scene.bitMap == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    scene.draw();
    const HostBox whole{0, 0, kViewWidth, kViewHeight};
    for (auto _ : state) {
        host().pumpEvents();
        host().showBitMap(window, scene.bitMap, &whole, 1);
    }
    host().closeWindow(window);
    reportFrames(state);
    state.SetLabel(host().name);
}

}  // namespace

BENCHMARK(Direct1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(Nearest1920x1080To1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(Smooth1920x1080To1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(Nearest565)->Unit(benchmark::kMillisecond);
BENCHMARK(Smooth565)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestPens)->Unit(benchmark::kMillisecond);
BENCHMARK(SmoothPens)->Unit(benchmark::kMillisecond);
BENCHMARK(HostPresentOfAScaledFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
