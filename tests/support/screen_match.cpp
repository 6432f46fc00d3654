#include "support/screen_match.h"

#include <cstdlib>

#include "render/display_value.h"
#include "rfb/pixel_format.h"
#include "support/live_client.h"
#include "support/stored_pixels.h"

namespace {

// Answered requests allowed before the framebuffer must match. A server with
// nothing more to send leaves a request unanswered, which LiveClient turns
// into a failure after half a minute.
constexpr int kUpdateRounds = 100;
constexpr LONG kLossyMaximum = 40;
constexpr double kLossyMean = 3.0;

}  // namespace

ULONG expectedStored(const Framebuffer &fb, ULONG rgb, const Reduction &reduction) {
    // 0x00RRGGBB whatever the wire format, which has 8-bit fields wherever
    // pixels are stored in four bytes here.
    if (fb.bytesPerPixel == 4) return rgb;
    const PixelFormat &f = *fb.format;
    auto field = [&](ULONG component, ULONG maximum, ULONG shift) {
        return ((component * maximum + reduction.bias) / 255) << shift;
    };
    return field((rgb >> 16) & 0xFF, f.redMax, f.redShift) | field((rgb >> 8) & 0xFF, f.greenMax, f.greenShift) |
           field(rgb & 0xFF, f.blueMax, f.blueShift);
}

::testing::AssertionResult showsScreen(const Framebuffer &fb, const ScreenImage &screen, const Reduction &reduction,
                                       bool lossy) {
    if (!screen.ok()) return ::testing::AssertionFailure() << screen.error;
    if (screen.width != fb.width || screen.height != fb.height)
        return ::testing::AssertionFailure() << "screen of " << screen.width << "x" << screen.height;
    double sums[3] = {0, 0, 0};
    for (ULONG y = 0; y < fb.height; ++y) {
        for (ULONG x = 0; x < fb.width; ++x) {
            const ULONG got = storedAt(fb, x, y), want = expectedStored(fb, screen.at(x, y), reduction);
            if (!lossy) {
                if (got != want)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << got
                                                         << ", " << reduction.server << " has " << screen.at(x, y)
                                                         << " which is " << want;
                continue;
            }
            const ULONG shown = xrgbOf(got, fb.bytesPerPixel, fb.colourTable);
            const ULONG meant = xrgbOf(want, fb.bytesPerPixel, fb.colourTable);
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = 16 - 8 * channel;
                const LONG error = std::abs(LONG((shown >> shift) & 0xFF) - LONG((meant >> shift) & 0xFF));
                sums[channel] += error;
                if (error > kLossyMaximum)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " shows " << std::hex
                                                         << shown << ", " << reduction.server << " shows " << meant;
            }
        }
    }
    for (int channel = 0; channel < 3 && lossy; ++channel) {
        const double mean = sums[channel] / (double(fb.width) * fb.height);
        if (mean >= kLossyMean)
            return ::testing::AssertionFailure() << "mean error " << mean << " in channel " << channel;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult catchesUp(LiveClient &client, const std::string &display, const Reduction &reduction,
                                     bool lossy) {
    ::testing::AssertionResult match = ::testing::AssertionFailure();
    for (int round = 0; round <= kUpdateRounds; ++round) {
        match = showsScreen(client.framebuffer(), dumpScreen(display), reduction, lossy);
        if (match || round == kUpdateRounds) break;
        const LONG status = client.incrementalUpdate();
        if (status <= 0)
            return ::testing::AssertionFailure() << "update ended with " << status << " while " << match.message();
    }
    return match;
}
