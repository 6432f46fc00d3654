// Every encoding a real server sends when it is preferred, for each DEPTH in
// turn: one server for a whole suite (TigerVNC's Xvnc, or x11vnc on Xvfb,
// both on 127.0.0.1) shows the test desktop, whose windows the cases move
// about. After the first full update and after the incremental updates that
// follow each change, the framebuffer holds exactly the server's screen (xwd)
// reduced to the format asked for the way that server reduces it, and the
// window shows the framebuffer with the cursor. A layout says how large the
// screen is and where things go on it, so small and large screens share this.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/exec_types.h"
#include "support/encoding_tally.h"
#include "support/screen_match.h"
#include "support/test_desktop.h"

class XvncServer;
class X11vncServer;

struct EncodingCase {
    const char *name;
    ULONG encoderId;  // the table entry offered first
    LONG expected;    // what the server must then send
    bool jpeg;
    // Xvnc takes its better encoders for whatever the preferred one is weak
    // at, when it may: to see it send this one it is offered on its own, with
    // CopyRect and the pseudo-encodings.
    bool alone;
};

std::ostream &operator<<(std::ostream &out, const EncodingCase &c);
std::string caseName(const ::testing::TestParamInfo<EncodingCase> &info);

struct MatrixLayout {
    ULONG width, height;
    PictureSize picture;
    // Each window moves between its two spots, and no spot of one overlaps
    // a spot of the other, so no move leaves a window to draw itself late.
    Spot imageSpots[2];
    Spot terminalSpots[2];
    std::vector<ULONG> depths;
    // When not 0, the pixels the largest rectangle of the expected encoding
    // must cover in some update of each DEPTH: proof that the server sent
    // big rectangles rather than many small ones.
    ULONG bigRectangle;
};

enum class MatrixServerKind { Xvnc, X11vnc };

// One server with the test desktop on it, and what it sent over all cases.
class MatrixPeer {
public:
    MatrixPeer(MatrixServerKind kind, const MatrixLayout &layout);
    ~MatrixPeer();
    MatrixPeer(const MatrixPeer &) = delete;
    MatrixPeer &operator=(const MatrixPeer &) = delete;

    // The programs the server and the desktop need that are not installed.
    const std::string &missing() const { return missing_; }
    // Why the server or the desktop did not start.
    const std::string &failure() const { return failure_; }

    void runDepths(const EncodingCase &c);

private:
    void start();
    void populate();

    MatrixServerKind kind_;
    const MatrixLayout &layout_;
    std::unique_ptr<XvncServer> xvnc_;
    std::unique_ptr<X11vncServer> x11vnc_;
    std::string display_;
    UWORD port_ = 0;
    Reduction reduction_;
    bool sendsCopyRect_;
    // x11vnc finds changes by polling the screen, so even a full update may
    // show what was there a moment ago; Xvnc's screen is its framebuffer.
    bool polls_;
    TestDesktop desktop_;
    EncodingTally seen_;
    int imageSpot_ = 0, terminalSpot_ = 0;
    std::string missing_, failure_;
};

// The fixture of a suite of cases run on one server of kind for layout.
template <MatrixServerKind kind, const MatrixLayout &layout>
class EncodingMatrixSuite : public ::testing::TestWithParam<EncodingCase> {
protected:
    static void SetUpTestSuite() { peer_ = new MatrixPeer(kind, layout); }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override {
        if (!peer_->missing().empty()) GTEST_SKIP() << peer_->missing() << " is not installed";
        ASSERT_TRUE(peer_->failure().empty()) << peer_->failure();
    }
    void runDepths() { peer_->runDepths(GetParam()); }

    static inline MatrixPeer *peer_ = nullptr;
};
