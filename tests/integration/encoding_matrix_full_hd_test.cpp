// The encodings that cover large areas well, on a full-HD screen where every
// update is large: the full ones, and those after a big picture has moved
// across the screen (which uncovers as much again), for DEPTH 8, 16 and 32.
// ZRLE rectangles then span many tiles, Tight rectangles reach the largest
// size the server cuts (JPEG off, so every pixel is compared exactly), and
// Hextile and Zlib rectangles are as wide as the screen.
#include <gtest/gtest.h>

#include "rfb/encodings.h"
#include "support/encoding_matrix.h"

namespace {

// The picture (800 x 600) moves between opposite corners; the terminal's
// spots are clear of both.
const MatrixLayout kFullHd = {1920, 1080, {800, 600}, {{1040, 40}, {120, 440}}, {{24, 24}, {1720, 980}},
                              {8, 16, 32},  30000};

using EncodingMatrixFullHdXvnc = EncodingMatrixSuite<MatrixServerKind::Xvnc, kFullHd>;
using EncodingMatrixFullHdX11vnc = EncodingMatrixSuite<MatrixServerKind::X11vnc, kFullHd>;

}  // namespace

TEST_P(EncodingMatrixFullHdXvnc, EveryUpdateShowsTheScreen) { runDepths(); }

INSTANTIATE_TEST_SUITE_P(Preferred, EncodingMatrixFullHdXvnc,
                         ::testing::Values(EncodingCase{"ZRLE", 1, kEncodingZrle, false, false},
                                           EncodingCase{"Tight", 0, kEncodingTight, false, false},
                                           EncodingCase{"Hextile", 4, kEncodingHextile, false, false}),
                         caseName);

TEST_P(EncodingMatrixFullHdX11vnc, EveryUpdateShowsTheScreen) { runDepths(); }

INSTANTIATE_TEST_SUITE_P(Preferred, EncodingMatrixFullHdX11vnc,
                         ::testing::Values(EncodingCase{"Zlib", 2, kEncodingZlibRaw, false, false},
                                           EncodingCase{"ZRLE", 1, kEncodingZrle, false, false}),
                         caseName);
