// The pictures as they are drawn: one character per pixel, each standing for
// an ink of the toolbar colour table. They become CHK8 blocks while the
// program is compiled, so what the program carries is exactly that format.
#include "display/toolbar_pictures.h"

#include <array>

#include "display/chk8.h"

namespace {

constexpr ULONG kSide = kToolbarPictureSide;
using Art = std::array<const char *, kSide>;

struct Ink {
    char key;
    UBYTE index;
};

// Indices 0 to 20 are greys from black up, 21 the background, 22 to 31 the
// inks of the pictures, the rest a 6 x 6 x 6 colour cube.
constexpr std::array<Ink, 16> kInks{{
    {'.', kToolbarBackgroundIndex},
    {'#', 0},
    {'d', 6},
    {'g', 12},
    {'l', 17},
    {'s', 19},
    {'b', 22},  // blue
    {'B', 23},  // dark blue
    {'c', 24},  // light blue
    {'y', 25},  // yellow
    {'w', 26},  // white
    {'Y', 27},  // ochre
    {'r', 28},  // red
    {'R', 29},  // dark red
    {'G', 30},  // green
    {'e', 31},  // dark green
}};

constexpr ULONG kGreyStep = 11;
constexpr ULONG kFirstCubeIndex = 32;
static_assert(kFirstCubeIndex + 6 * 6 * 6 == kToolbarColourCount, "the cube fills the table");
// From the background on, in the order of kInks.
constexpr std::array<ULONG, 11> kPictureInks{{
    0xEFEFEF, 0x2F5FBF, 0x1C3A78, 0x8FB4F0, 0xF2C43C, 0xFFFFFF,
    0xC08A1C, 0xD83A2E, 0x8C1F18, 0x3DA545, 0x1F6A28,
}};

constexpr std::array<ULONG, kColourTableEntries> makeColourTable() {
    std::array<ULONG, kColourTableEntries> table{};
    for (ULONG i = 0; i < kToolbarBackgroundIndex; ++i) table[i] = (i * kGreyStep) * 0x010101;
    for (ULONG i = 0; i < kPictureInks.size(); ++i) table[kToolbarBackgroundIndex + i] = kPictureInks[i];
    for (ULONG r = 0; r < 6; ++r) {
        for (ULONG g = 0; g < 6; ++g) {
            for (ULONG b = 0; b < 6; ++b) {
                table[kFirstCubeIndex + r * 36 + g * 6 + b] = (r * 0x33) << 16 | (g * 0x33) << 8 | b * 0x33;
            }
        }
    }
    return table;
}

constexpr int inkOf(char key) {
    for (const Ink &ink : kInks) {
        if (ink.key == key) return ink.index;
    }
    return -1;
}

constexpr bool wellDrawn(const Art &art) {
    for (const char *row : art) {
        ULONG length = 0;
        for (; row[length] != 0; ++length) {
            if (inkOf(row[length]) < 0) return false;
        }
        if (length != kSide) return false;
    }
    return true;
}

constexpr ULONG kBlockBytes = kChk8HeaderSize + kSide * kSide;

// Each block starts on a four-byte boundary.
struct alignas(4) Block {
    UBYTE bytes[kBlockBytes];
};

constexpr Block makeBlock(const Art &art) {
    Block block{};
    const char magic[] = "CHK8";
    for (int i = 0; i < 4; ++i) block.bytes[i] = static_cast<UBYTE>(magic[i]);
    block.bytes[4] = 0;
    block.bytes[5] = static_cast<UBYTE>(kSide);
    block.bytes[6] = 0;
    block.bytes[7] = static_cast<UBYTE>(kSide);
    block.bytes[8] = 0;  // no palette: the colour table is given when drawing
    block.bytes[9] = 0;
    for (ULONG y = 0; y < kSide; ++y) {
        for (ULONG x = 0; x < kSide; ++x) {
            block.bytes[kChk8HeaderSize + y * kSide + x] = static_cast<UBYTE>(inkOf(art[y][x]));
        }
    }
    return block;
}

// --- the pictures ---------------------------------------------------------------
constexpr Art kOptionsArt = {{
    "..........................",
    "..........................",
    "...............BBBBB......",
    "...............BcbbB......",
    "...............BcbbB......",
    "..dddddddddddddBcbbBdddd..",
    "..wwwwwwwwwwwwwBcbbBwwww..",
    "...............BcbbB......",
    "...............BcbbB......",
    ".....BBBBB.....BBBBB......",
    ".....BcbbB................",
    ".....BcbbB................",
    "..dddBcbbBdddddddddddddd..",
    "..wwwBcbbBwwwwwwwwwwwwww..",
    ".....BcbbB................",
    ".....BcbbB................",
    ".....BBBBB.BBBBB..........",
    "...........BcbbB..........",
    "...........BcbbB..........",
    "..dddddddddBcbbBdddddddd..",
    "..wwwwwwwwwBcbbBwwwwwwww..",
    "...........BcbbB..........",
    "...........BcbbB..........",
    "...........BBBBB..........",
    "..........................",
    "..........................",
}};
constexpr Art kInformationArt = {{
    "..........................",
    "..........BBBBBB..........",
    ".......BBBcbbbbbBBB.......",
    "......BBcccbbbbbbbBB......",
    ".....BcccbbbbbbbbbbbB.....",
    "....BcccbbbwwwwbbbbbbB....",
    "...BccbbbbbwwwwbbbbbbbB...",
    "..BBccbbbbbwwwwbbbbbbbBB..",
    "..BccbbbbbbwwwwbbbbbbbbB..",
    "..BcbbbbbbbbbbbbbbbbbbbB..",
    ".BccbbbbbwwwwwwbbbbbbbbbB.",
    ".BbbbbbbbwwwwwwbbbbbbbbbB.",
    ".BbbbbbbbbbwwwwbbbbbbbbbB.",
    ".BbbbbbbbbbwwwwbbbbbbbbbB.",
    ".BbbbbbbbbbwwwwbbbbbbbbbB.",
    ".BbbbbbbbbbwwwwbbbbbbbbbB.",
    "..BbbbbbbbbwwwwbbbbbbbbB..",
    "..BbbbbbbbbwwwwbbbbbbbbB..",
    "..BBbbbbbbbwwwwbbbbbbbBB..",
    "...BbbbbbwwwwwwwwbbbbbB...",
    "....BbbbbwwwwwwwwbbbbB....",
    ".....BbbbbbbbbbbbbbbB.....",
    "......BBbbbbbbbbbbBB......",
    ".......BBBbbbbbbBBB.......",
    "..........BBBBBB..........",
    "..........................",
}};
constexpr Art kFullScreenArt = {{
    "..........................",
    "..........................",
    ".dddddddddddddddddddddddd.",
    ".dggggggggggggggggggggggd.",
    ".dgBBBBBBBBBBBBBBBBBBBBgd.",
    ".dgBccccccccccccccccccBgd.",
    ".dgBcwwwwccccccccwwwwcBgd.",
    ".dgBcwwccccccccccccwwcBgd.",
    ".dgBcwcwccccccccccwcwcBgd.",
    ".dgBcwccwccccccccwccwcBgd.",
    ".dgBccccccccccccccccccBgd.",
    ".dgBccccccccccccccccccBgd.",
    ".dgBcwccwccccccccwccwcBgd.",
    ".dgBcwcwccccccccccwcwcBgd.",
    ".dgBcwwccccccccccccwwcBgd.",
    ".dgBcwwwwccccccccwwwwcBgd.",
    ".dgBccccccccccccccccccBgd.",
    ".dgBBBBBBBBBBBBBBBBBBBBgd.",
    ".dggggggggggggggggggggggd.",
    ".dddddddddddddddddddddddd.",
    "...........gggg...........",
    "...........gggg...........",
    ".......dggggggggggd.......",
    ".......dddddddddddd.......",
    "..........................",
    "..........................",
}};
constexpr Art kRefreshArt = {{
    "..........................",
    "....................e.....",
    "....................ee....",
    "..........ee....eeeeeGe...",
    "........eeGG....eGGGGGGe..",
    "......eeGGGG....eGGGGGGGe.",
    ".....eGGGGGe....eGGGGGGe..",
    "....eeGGGee.....eeeeeGe...",
    "....eGGGe...........ee....",
    "...eGGGe...........GeGe...",
    "...eGGe............eGGe...",
    "...eGGe............eGGe...",
    "...GGGe............eGGG...",
    "..eGGGe............eGGGe..",
    "...GGGe............eGGG...",
    "...eGGe............eGGe...",
    "...eGGe............eGGe...",
    "...eGGGe..........eGGGe...",
    "....eGGGe........eGGGe....",
    "....eeGGGee....eeGGGee....",
    ".....eGGGGGeeeeGGGGGe.....",
    "......eeGGGGGGGGGGee......",
    "........eeGGGGGGee........",
    "..........eeeeee..........",
    "..........................",
    "..........................",
}};
constexpr Art kFileTransferArt = {{
    "..........................",
    "..........................",
    "..........................",
    "..........................",
    "..........................",
    "..YYYYYYYYY...............",
    "..YyyyyyyyY...............",
    "..YYYYYYYYYYYYYYYYYYYYYY..",
    "..YwwwwwwwwwwwwwwwwwwwwY..",
    "..YyyyyyyyyyyyyyyyyyyyyY..",
    "..YyyyyyyyyyeyyyyyyyyyyY..",
    "..YyyyyyyyyyeeyyyyyyyyyY..",
    "..YyyyyeeeeeeGeyyyyyyyyY..",
    "..YyyyyeGGGGGGGeyyyyyyyY..",
    "..YyyyyeGGGGGGGGeyyyyyyY..",
    "..YyyyyeGGGGGGGeyyyyyyyY..",
    "..YyyyyeeeeeeGeyyyyyyyyY..",
    "..YyyyyyyyyyeeyyyyyyyyyY..",
    "..YyyyyyyyyyeyyyyyyyyyyY..",
    "..YyyyyyyyyyyyyyyyyyyyyY..",
    "..YyyyyyyyyyyyyyyyyyyyyY..",
    "..YYYYYYYYYYYYYYYYYYYYYY..",
    "..........................",
    "..........................",
    "..........................",
    "..........................",
}};
constexpr Art kReconnectArt = {{
    "..........................",
    "..........................",
    "................B.........",
    "................BB........",
    "....BBBBBBBBBBBBbB........",
    "....BbbbbbbbbbbbbbB.......",
    "....BbbbbbbbbbbbbbbB......",
    "....BbbbbbbbbbbbbbB.......",
    "....BBBBBBBBBBBBbB........",
    "................BB........",
    "................B.........",
    "..........................",
    "..........................",
    "..........................",
    ".........R................",
    "........RR................",
    ".......RrRRRRRRRRRRRR.....",
    "......RrrrrrrrrrrrrrR.....",
    ".....RrrrrrrrrrrrrrrR.....",
    "......RrrrrrrrrrrrrrR.....",
    ".......RrRRRRRRRRRRRR.....",
    "........RR................",
    ".........R................",
    "..........................",
    "..........................",
    "..........................",
}};
constexpr Art kIconifyArt = {{
    "..........................",
    "..dddddddddddddddddddddd..",
    "..dbbbbbbbbbbbbbbbbbccbd..",
    "..dbbbbbbbbbbbbbbbbbccbd..",
    "..dbbbbbbbbbbbbbbbbbbbbd..",
    "..dwwwwwwwwwwwwwwwwwwwwd..",
    "..dwwwwwwweGGGGewwwwwwwd..",
    "..dwwwwwwweGGGGewwwwwwwd..",
    "..dwwwwwwweGGGGewwwwwwwd..",
    "..dwwwwwwweGGGGewwwwwwwd..",
    "..dwwwwweeeGGGGeeewwwwwd..",
    "..dwwwwweGGGGGGGGewwwwwd..",
    "..dwwwwwweGGGGGGewwwwwwd..",
    "..ddddddddeGGGGedddddddd..",
    "...........eGGe...........",
    "............ee............",
    "..........................",
    "..........................",
    "..........................",
    ".........dddddddd.........",
    ".........dbbbbbbd.........",
    ".........dwwwwwwd.........",
    ".........dwwwwwwd.........",
    ".........dwwwwwwd.........",
    ".........dddddddd.........",
    "..........................",
}};
constexpr Art kExitArt = {{
    "..........................",
    "..........................",
    "..........................",
    ".RRRRRRR..........RRRRRRR.",
    ".RrrrrrRR........RRrrrrrR.",
    ".RRrrrrrRR......RRrrrrrRR.",
    "..RRrrrrrRR....RRrrrrrRR..",
    "...RRrrrrrRR..RRrrrrrRR...",
    "....RRrrrrrRRRRrrrrrRR....",
    ".....RRrrrrrRRrrrrrRR.....",
    "......RRrrrrrrrrrrRR......",
    ".......RRrrrrrrrrRR.......",
    "........RRrrrrrrRR........",
    "........RRrrrrrrRR........",
    ".......RRrrrrrrrrRR.......",
    "......RRrrrrrrrrrrRR......",
    ".....RRrrrrrRRrrrrrRR.....",
    "....RRrrrrrRRRRrrrrrRR....",
    "...RRrrrrrRR..RRrrrrrRR...",
    "..RRrrrrrRR....RRrrrrrRR..",
    ".RRrrrrrRR......RRrrrrrRR.",
    ".RrrrrrRR........RRrrrrrR.",
    ".RRRRRRR..........RRRRRRR.",
    "..........................",
    "..........................",
    "..........................",
}};
constexpr Art kAboutArt = {{
    "..........................",
    "..........................",
    "...BBBBBBBBBBBBBBBBBBBB...",
    "..BwwwwwwwwwwwwwwwwwwwwB..",
    "..BwwwwwwwBBBBBwwwwwwwwB..",
    "..BwwwwwwBBBBBBBwwwwwwwB..",
    "..BwwwwwBBBwwwBBBwwwwwwB..",
    "..BwwwwwBBwwwwwBBwwwwwwB..",
    "..BwwwwwwwwwwwBBBwwwwwwB..",
    "..BwwwwwwwwwwBBBwwwwwwwB..",
    "..BwwwwwwwwwBBBwwwwwwwwB..",
    "..BwwwwwwwwwBBwwwwwwwwwB..",
    "..BwwwwwwwwwBBwwwwwwwwwB..",
    "..BwwwwwwwwwwwwwwwwwwwwB..",
    "..BwwwwwwwwwBBwwwwwwwwwB..",
    "..BwwwwwwwwwBBwwwwwwwwwB..",
    "..BwwwwwwwwwwwwwwwwwwwwB..",
    "..BwwwwwwwwwwwwwwwwwwwwB..",
    "..BwwwwwwwwwwwwwwwwwwwwB..",
    "...BBBBwwBBBBBBBBBBBBBB...",
    "......BwB.................",
    "......BB..................",
    "......B...................",
    "..........................",
    "..........................",
    "..........................",
}};

constexpr std::array<const Art *, kToolbarPictureCount> kArt{{
    &kOptionsArt, &kInformationArt, &kFullScreenArt, &kRefreshArt, &kFileTransferArt,
    &kReconnectArt, &kIconifyArt, &kExitArt, &kAboutArt,
}};

constexpr bool allWellDrawn() {
    for (const Art *art : kArt) {
        if (!wellDrawn(*art)) return false;
    }
    return true;
}
static_assert(allWellDrawn(), "every row has 26 pixels of known inks");

constexpr std::array<Block, kToolbarPictureCount> makeBlocks() {
    std::array<Block, kToolbarPictureCount> blocks{};
    for (ULONG i = 0; i < kArt.size(); ++i) blocks[i] = makeBlock(*kArt[i]);
    return blocks;
}

constexpr std::array<Block, kToolbarPictureCount> kBlocks = makeBlocks();

constexpr std::array<const char *, kToolbarPictureCount> kNames{{
    "options", "information", "fullscreen", "refresh", "filetransfer", "reconnect", "iconify", "exit", "about",
}};

bool known(LONG picture) { return picture >= 0 && picture < kToolbarPictureCount; }

}  // namespace

const std::array<ULONG, kColourTableEntries> toolbarColourTable = makeColourTable();

const UBYTE *toolbarPicture(LONG picture) { return known(picture) ? kBlocks[picture].bytes : nullptr; }

ULONG toolbarPictureBytes(LONG picture) { return known(picture) ? kBlockBytes : 0; }

CONST_STRPTR toolbarPictureName(LONG picture) { return known(picture) ? kNames[picture] : nullptr; }
