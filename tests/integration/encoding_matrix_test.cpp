// Every encoding each real server sends when it is preferred, for every DEPTH,
// on a small screen whose windows move between updates: every update shows
// the server's screen exactly, and the window shows it with the cursor.
#include <gtest/gtest.h>

#include "rfb/encodings.h"
#include "support/encoding_matrix.h"

namespace {

// Not a multiple of any tile size, so every encoder cuts tiles at both edges.
// The image (64 x 48) and the terminal (136 x 56) never overlap.
const MatrixLayout kSmallScreen = {
    200, 150, kSmallPicture, {{120, 8}, {20, 40}}, {{4, 92}, {60, 90}}, {0, 3, 6, 8, 16, 32}, 0};

using EncodingMatrixXvnc = EncodingMatrixSuite<MatrixServerKind::Xvnc, kSmallScreen>;
using EncodingMatrixX11vnc = EncodingMatrixSuite<MatrixServerKind::X11vnc, kSmallScreen>;

}  // namespace

TEST_P(EncodingMatrixXvnc, EveryUpdateShowsTheScreen) { runDepths(); }

INSTANTIATE_TEST_SUITE_P(Preferred, EncodingMatrixXvnc,
                         ::testing::Values(EncodingCase{"Raw", 7, kEncodingRaw, false, true},
                                           EncodingCase{"RRE", 6, kEncodingRre, false, true},
                                           EncodingCase{"Hextile", 4, kEncodingHextile, false, false},
                                           EncodingCase{"ZRLE", 1, kEncodingZrle, false, false},
                                           EncodingCase{"Tight", 0, kEncodingTight, false, false},
                                           EncodingCase{"TightJpeg", 0, kEncodingTight, true, false}),
                         caseName);

TEST_P(EncodingMatrixX11vnc, EveryUpdateShowsTheScreen) { runDepths(); }

INSTANTIATE_TEST_SUITE_P(Preferred, EncodingMatrixX11vnc,
                         ::testing::Values(EncodingCase{"Raw", 7, kEncodingRaw, false, false},
                                           EncodingCase{"RRE", 6, kEncodingRre, false, false},
                                           EncodingCase{"CoRRE", 5, kEncodingCoRre, false, false},
                                           EncodingCase{"Hextile", 4, kEncodingHextile, false, false},
                                           EncodingCase{"Zlib", 2, kEncodingZlibRaw, false, false},
                                           EncodingCase{"Tight", 0, kEncodingTight, false, false},
                                           EncodingCase{"ZRLE", 1, kEncodingZrle, false, false}),
                         caseName);
