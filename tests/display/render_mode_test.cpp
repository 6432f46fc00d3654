/*
 * Runs pickRenderMode over a table of display states and compares each result with the expected
 * mode. The rows move through the choice in order: nothing to draw, a direct copy, the two ways of
 * scaling, then the overlay and its percentage limit. The limit is probed on both sides, so 800
 * pixels wide at 100 % selects the overlay and 799 does not.
 */
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/render_mode.h"
#include "render/render.h"

namespace {

struct ModeCase {
    const char *what;
    // Filled by position: display kind, visible width and height, framebuffer width and height,
    // scaling, smoothing, overlay percentage. A percentage of -1 keeps the overlay out.
    RenderModeInputs inputs;
    LONG mode;
};

constexpr LONG kWindow = kDisplayKindWindow;
constexpr LONG kScreen = kDisplayKindScreen;

// Framebuffer 800 x 600 throughout.
const ModeCase kCases[] = {
    {"closed", {kDisplayClosed, 800, 600, 800, 600, false, false, -1}, kRenderNone},
    {"empty visible area", {kWindow, 0, 600, 800, 600, true, false, 100}, kRenderNone},
    {"not scaling, smaller view", {kWindow, 300, 200, 800, 600, false, true, 100}, kRenderDirect},
    {"scaling to the same size", {kWindow, 800, 600, 800, 600, true, true, 100}, kRenderDirect},
    {"scaling, own screen", {kScreen, 1024, 768, 800, 600, true, false, -1}, kRenderScaled},
    {"scaling down", {kWindow, 400, 300, 800, 600, true, false, -1}, kRenderScaled},
    {"scaling down smoothly", {kWindow, 400, 300, 800, 600, true, true, -1}, kRenderSmooth},
    // At 100 % the overlay takes the visible area from the framebuffer's size up.
    {"100: larger both ways", {kWindow, 1000, 700, 800, 600, true, false, 100}, kRenderOverlay},
    {"100: exactly wide, taller", {kWindow, 800, 601, 800, 600, true, false, 100}, kRenderOverlay},
    {"100: one pixel short", {kWindow, 799, 700, 800, 600, true, true, 100}, kRenderSmooth},
    // At 50 % it takes more than half in both directions.
    {"50: more than half", {kWindow, 401, 301, 800, 600, true, false, 50}, kRenderOverlay},
    {"50: exactly half wide", {kWindow, 400, 400, 800, 600, true, false, 50}, kRenderScaled},
    {"50: exactly half high", {kWindow, 500, 300, 800, 600, true, true, 50}, kRenderSmooth},
    {"150: one and a half", {kWindow, 1200, 900, 800, 600, true, false, 150}, kRenderOverlay},
    {"150: short of it", {kWindow, 1199, 900, 800, 600, true, false, 150}, kRenderScaled},
    {"never the overlay", {kWindow, 1600, 1200, 800, 600, true, false, -1}, kRenderScaled},
};

TEST(RenderModeChoice, Table) {
    // EXPECT_EQ carries on after a mismatch, so one run reports all failing rows by name.
    for (const ModeCase &c : kCases) EXPECT_EQ(pickRenderMode(c.inputs), c.mode) << c.what;
}

}  // namespace
