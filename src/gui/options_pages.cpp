// The options window's tables: the page buttons and the bottom row, and the
// gadgets and decorations of each page, laid out for the font in use.
#include "gui/options_tables.h"

#include <algorithm>

#include "base/resources.h"
#include "config/options.h"
#include "platform/intuition.h"
#include "gui/about_page.h"

namespace {

constexpr ULONG kNoCatalogEntry = 0xFFFFFFFFUL;  // a built-in text only
constexpr WORD kDesignRowHeight = 16;    // a row as designed holds a line of 8 pixels
// Above and below a line of text in a row: rows grow once the font needs more.
constexpr WORD kRowMargin = 4;
// Left and right of an About line.
constexpr WORD kAboutMargin = 8;

TextAttr labelFont;
TextAttr titleFont;

// A label's underscored letter is its key (keyGadget).
const TagItem kKeyLabel[] = {{GT_Underscore, '_'}, {TAG_DONE, 0}};
// Check boxes take the size their row gives them (fitToCells).
const TagItem kCheckBoxTags[] = {{GTCB_Scaled, TRUE}, {GT_Underscore, '_'}, {TAG_DONE, 0}};
// alignLabels narrows nothing: the window grows instead, by what its gadgets need.
constexpr LONG kNoLimit = 0x3FFF;
// The page's gadgets end this far inside the window's right edge (the
// group frames' right edge, and a little more).
constexpr LONG kPageRightMargin = 20;
// Room the page buttons leave at the right, and the least gap between the bottom buttons.
constexpr LONG kTabsRightMargin = 5;
constexpr LONG kBottomGap = 8;

#define LABEL(id, text, place) LabelRecord{id, text, &labelFont, place}
#define TITLE(id, text) LabelRecord{id, text, &titleFont, PLACETEXT_IN}
#define END_OF_GADGETS {kEndOfTable, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr}
#define END_OF_DECORATIONS {kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}
#define GADGET(kind, id, tags, x, y, w, h, label) {kind, id, tags, x, y, w, h, 0, 0, 0, 0, label, 0, nullptr, nullptr}
// The box as designed is the check box's cell in its row (fitToCells).
#define CHECKBOX(id, x, y, label) GADGET(CHECKBOX_KIND, id, kCheckBoxTags, x, y, 26, 16, label)
#define PAGE_AREA {kDecorationFilledRaised, 5, 25, 520, 315, 0, 0, 0, 0, nullptr}
#define GROUP(x, y, w, h, title) {kDecorationGroove, x, y, w, h, 0, 0, 0, 0, title}

// --- main: page buttons and the bottom row ------------------------------------------
const LabelRecord kMainLabels[] = {
    LABEL(25, "C_odecs", PLACETEXT_IN),    LABEL(26, "_Misc", PLACETEXT_IN),   LABEL(27, "_Display", PLACETEXT_IN),
    LABEL(28, "Customi_ze", PLACETEXT_IN), LABEL(29, "_About", PLACETEXT_IN),  LABEL(30, "_Save as", PLACETEXT_IN),
    LABEL(124, "_Test", PLACETEXT_IN),     LABEL(31, "_Use", PLACETEXT_IN),    LABEL(32, "_Cancel", PLACETEXT_IN),
};


constexpr LONG kPageButtons[] = {0, 1, 2, 3, 4, kEndOfIds};
constexpr LONG kBottomButtons[] = {kSaveAsButton, kTestButton, kUseButton, kCancelButton, kEndOfIds};

// --- page 0: Codecs -------------------------------------------------------------------
CONST_STRPTR colorChoices[7];
const CONST_STRPTR kEncoderChoices[] = {"Tight", "ZRle", "ZLibRaw", "ZLibHex", "Hextile", "CoRRE", "RRE", "Raw", nullptr};
TagItem colorTags[] = {{GTCY_Labels, 0}, {GT_Underscore, '_'}, {TAG_DONE, 0}};
const TagItem kEncoderTags[] = {
    {GTCY_Labels, reinterpret_cast<uintptr_t>(kEncoderChoices)}, {GT_Underscore, '_'}, {TAG_DONE, 0}};
TagItem scaleDownTags[] = {{GA_Image, 0}, {TAG_DONE, 0}};
TagItem scaleUpTags[] = {{GA_Image, 0}, {TAG_DONE, 0}};
const TagItem kScaleTags[] = {{GTTX_Border, TRUE}, {GTTX_Justification, GTJ_CENTER}, {TAG_DONE, 0}};
const TagItem kSliderTags[] = {{GTSL_Min, 0},
                               {GTSL_Max, 9},
                               {GTSL_MaxLevelLen, 2},
                               {GTSL_LevelFormat, reinterpret_cast<uintptr_t>("%ld")},
                               {GTSL_LevelPlace, PLACETEXT_RIGHT},
                               {TAG_DONE, 0}};

const LabelRecord kCodecsTitles[] = {TITLE(33, "Remote display"), TITLE(36, "Encoders"), TITLE(39, "Encoder parameters")};
const LabelRecord kCodecsLabels[] = {
    LABEL(34, "Co_lors", PLACETEXT_LEFT),       LABEL(35, "Scale", PLACETEXT_LEFT),
    LABEL(kNoCatalogEntry, "<", PLACETEXT_IN), LABEL(kNoCatalogEntry, ">", PLACETEXT_IN),
    LABEL(44, "_Encoder", PLACETEXT_LEFT),     LABEL(37, "Use Cop_yRect", PLACETEXT_RIGHT),
    LABEL(38, "Use local mouse cu_rsor", PLACETEXT_RIGHT), LABEL(40, "_Jpeg", PLACETEXT_LEFT),
    LABEL(41, "Quality", PLACETEXT_LEFT),      LABEL(42, "ZL_ib", PLACETEXT_LEFT),
    LABEL(43, "Compression", PLACETEXT_LEFT),
};

GadgetDescriptor codecsGadgets[] = {
    GADGET(CYCLE_KIND, kColorsCycle, colorTags, 100, 50, 160, 16, &kCodecsLabels[0]),
    GADGET(NUMBER_KIND, kScaleNumber, kScaleTags, 100, 70, 30, 16, &kCodecsLabels[1]),
    GADGET(BUTTON_KIND, kScaleDown, scaleDownTags, 131, 70, 16, 16, &kCodecsLabels[2]),
    GADGET(BUTTON_KIND, kScaleUp, scaleUpTags, 147, 70, 16, 16, &kCodecsLabels[3]),
    GADGET(CYCLE_KIND, kEncoderCycle, kEncoderTags, 100, 125, 160, 16, &kCodecsLabels[4]),
    CHECKBOX(kCopyRectBox, 100, 145, &kCodecsLabels[5]),
    CHECKBOX(kLocalCursorBox, 100, 165, &kCodecsLabels[6]),
    CHECKBOX(kJpegBox, 100, 220, &kCodecsLabels[7]),
    GADGET(SLIDER_KIND, kQualitySlider, kSliderTags, 240, 220, 80, 16, &kCodecsLabels[8]),
    CHECKBOX(kZlibBox, 100, 240, &kCodecsLabels[9]),
    GADGET(SLIDER_KIND, kCompressionSlider, kSliderTags, 240, 240, 80, 16, &kCodecsLabels[10]),
    END_OF_GADGETS,
};

DecorationDescriptor codecsDecorations[] = {
    PAGE_AREA,
    GROUP(15, 35, 500, 65, &kCodecsTitles[0]),
    GROUP(15, 110, 500, 85, &kCodecsTitles[1]),
    GROUP(15, 205, 500, 85, &kCodecsTitles[2]),
    END_OF_DECORATIONS,
};

// --- page 1: Misc ---------------------------------------------------------------------
// Startup and Special side by side, as tall as Startup's three rows; the
// security of the next connection below the mouse and keyboard.
const LabelRecord kMiscTitles[] = {TITLE(45, "Startup"), TITLE(48, "Mouse/Keyboard"), TITLE(54, "Special"),
                                   TITLE(421, "Security (from the next connection)")};
const LabelRecord kMiscLabels[] = {
    LABEL(46, "S_hared remote control", PLACETEXT_RIGHT),
    LABEL(47, "_Iconify on startup", PLACETEXT_RIGHT),
    LABEL(49, "Inputs loc_ked (View Only)", PLACETEXT_RIGHT),
    LABEL(50, "_No Clipboard", PLACETEXT_RIGHT),
    LABEL(51, "_Emulate some keys (ie: Begin/End/Page Down)", PLACETEXT_RIGHT),
    LABEL(52, "Disable _Left Amiga key", PLACETEXT_RIGHT),
    LABEL(53, "_Report mouse move from server", PLACETEXT_RIGHT),
    LABEL(55, "No _wait Flag (experimental)", PLACETEXT_RIGHT),
    LABEL(420, "Listen _for server calls", PLACETEXT_RIGHT),
    LABEL(422, "Security", PLACETEXT_LEFT),
    LABEL(423, "User", PLACETEXT_LEFT),
    LABEL(424, "CA file", PLACETEXT_LEFT),
    LABEL(425, "Select", PLACETEXT_IN),
};

const TagItem kSecurityTags[] = {{GTST_MaxChars, kSecurityTextCapacity - 1}, {TAG_DONE, 0}};
const TagItem kUserTags[] = {{GTST_MaxChars, kUserCapacity - 1}, {TAG_DONE, 0}};
const TagItem kCaFileTags[] = {{GTST_MaxChars, kCaFileCapacity - 1}, {TAG_DONE, 0}};

GadgetDescriptor miscGadgets[] = {
    CHECKBOX(kSharedBox, 25, 50, &kMiscLabels[0]),      CHECKBOX(kIconifyBox, 25, 70, &kMiscLabels[1]),
    // Its help says when it counts: listening begins where a connection would.
    {CHECKBOX_KIND, kListenBox, kCheckBoxTags, 25, 90, 26, 16, 0, 0, 0, 0, &kMiscLabels[8], 426,
     "Listen: from the next start or Reconnect", nullptr},
    CHECKBOX(kNoWaitBox, 280, 50, &kMiscLabels[7]),
    CHECKBOX(kViewOnlyBox, 40, 145, &kMiscLabels[2]),   CHECKBOX(kNoClipboardBox, 40, 165, &kMiscLabels[3]),
    CHECKBOX(kKeyEmulationBox, 40, 185, &kMiscLabels[4]), CHECKBOX(kNoLeftAmigaBox, 40, 205, &kMiscLabels[5]),
    CHECKBOX(kReportMouseBox, 40, 225, &kMiscLabels[6]),
    GADGET(STRING_KIND, kSecurityString, kSecurityTags, 100, 280, 410, 16, &kMiscLabels[9]),
    GADGET(STRING_KIND, kUserString, kUserTags, 100, 300, 100, 16, &kMiscLabels[10]),
    GADGET(STRING_KIND, kCaFileString, kCaFileTags, 260, 300, 190, 16, &kMiscLabels[11]),
    GADGET(BUTTON_KIND, kCaFileSelect, nullptr, 452, 300, 60, 16, &kMiscLabels[12]),
    END_OF_GADGETS,
};

DecorationDescriptor miscDecorations[] = {
    PAGE_AREA,
    GROUP(15, 35, 245, 85, &kMiscTitles[0]),
    GROUP(15, 130, 500, 125, &kMiscTitles[1]),
    GROUP(270, 35, 245, 85, &kMiscTitles[2]),
    GROUP(15, 265, 500, 65, &kMiscTitles[3]),
    END_OF_DECORATIONS,
};

// --- page 2: Display ------------------------------------------------------------------
CONST_STRPTR displayChoices[4];
CONST_STRPTR viewChoices[3];
CONST_STRPTR modeTypeChoices[4];
TagItem displayTags[] = {{GTCY_Labels, 0}, {GT_Underscore, '_'}, {TAG_DONE, 0}};
TagItem viewTags[] = {{GTCY_Labels, 0}, {GT_Underscore, '_'}, {TAG_DONE, 0}};
TagItem modeTypeTags[] = {{GTCY_Labels, 0}, {GT_Underscore, '_'}, {TAG_DONE, 0}};
const TagItem kThresholdTags[] = {{GTIN_MaxChars, 5}, {TAG_DONE, 0}};
const TagItem kBorderedText[] = {{GTTX_Border, TRUE}, {GTTX_Clipped, TRUE}, {TAG_DONE, 0}};

const LabelRecord kDisplayTitles[] = {TITLE(56, "Local display"), TITLE(60, "View parameters"),
                                      TITLE(64, "Screen parameters")};
const LabelRecord kDisplayLabels[] = {
    LABEL(57, "Displa_y", PLACETEXT_LEFT),
    LABEL(58, "Show Tool_bar", PLACETEXT_RIGHT),
    LABEL(59, "Show Amiga mouse cu_rsor", PLACETEXT_RIGHT),
    LABEL(61, "_View", PLACETEXT_LEFT),
    LABEL(62, "Us_e overlay", PLACETEXT_RIGHT),
    LABEL(63, "% (Threshold)", PLACETEXT_RIGHT),
    LABEL(125, "Smoot_h", PLACETEXT_RIGHT),
    LABEL(65, "Ty_pe", PLACETEXT_LEFT),
    LABEL(67, "Screen", PLACETEXT_LEFT),
    LABEL(68, "Se_lect", PLACETEXT_IN),
    LABEL(66, "Show screen t_itle", PLACETEXT_RIGHT),
    LABEL(430, "Resize remote des_ktop", PLACETEXT_RIGHT),
};

GadgetDescriptor displayGadgets[] = {
    GADGET(CYCLE_KIND, kDisplayCycle, displayTags, 100, 50, 160, 16, &kDisplayLabels[0]),
    CHECKBOX(kToolbarBox, 100, 70, &kDisplayLabels[1]),
    CHECKBOX(kAmigaCursorBox, 100, 90, &kDisplayLabels[2]),
    GADGET(CYCLE_KIND, kViewCycle, viewTags, 100, 145, 160, 16, &kDisplayLabels[3]),
    CHECKBOX(kOverlayBox, 330, 145, &kDisplayLabels[4]),
    GADGET(INTEGER_KIND, kThresholdInteger, kThresholdTags, 330, 165, 50, 16, &kDisplayLabels[5]),
    CHECKBOX(kSmoothBox, 100, 165, &kDisplayLabels[6]),
    GADGET(CYCLE_KIND, kModeTypeCycle, modeTypeTags, 100, 220, 230, 16, &kDisplayLabels[7]),
    GADGET(TEXT_KIND, kScreenText, kBorderedText, 100, 240, 300, 16, &kDisplayLabels[8]),
    GADGET(BUTTON_KIND, kScreenSelect, kKeyLabel, 402, 240, 60, 16, &kDisplayLabels[9]),
    CHECKBOX(kScreenBarBox, 100, 260, &kDisplayLabels[10]),
    // Its help says when it counts: servers without the extension keep their size.
    {CHECKBOX_KIND, kRemoteResizeBox, kCheckBoxTags, 330, 70, 26, 16, 0, 0, 0, 0, &kDisplayLabels[11], 431,
     "Remote resize: in a window without scaling, with servers that allow it", nullptr},
    END_OF_GADGETS,
};

DecorationDescriptor displayDecorations[] = {
    PAGE_AREA,
    GROUP(15, 35, 500, 85, &kDisplayTitles[0]),
    GROUP(15, 130, 500, 65, &kDisplayTitles[1]),
    GROUP(15, 205, 500, 85, &kDisplayTitles[2]),
    END_OF_DECORATIONS,
};

// --- page 3: Customize ----------------------------------------------------------------
CONST_STRPTR styleChoices[4];
TagItem styleTags[] = {{GTCY_Labels, 0}, {GA_Disabled, TRUE}, {TAG_DONE, 0}};
const TagItem kAlwaysDisabled[] = {{GA_Disabled, TRUE}, {TAG_DONE, 0}};

const LabelRecord kCustomizeTitles[] = {TITLE(69, "Graphic user interface"), TITLE(73, "Miscellaneous")};
const LabelRecord kCustomizeLabels[] = {
    LABEL(70, "Style", PLACETEXT_LEFT), LABEL(71, "Font", PLACETEXT_LEFT),   LABEL(72, "Se_lect", PLACETEXT_IN),
    LABEL(74, "Icon", PLACETEXT_LEFT),  LABEL(75, "Search", PLACETEXT_IN),
};

GadgetDescriptor customizeGadgets[] = {
    GADGET(CYCLE_KIND, kStyleCycle, styleTags, 100, 50, 250, 16, &kCustomizeLabels[0]),
    GADGET(TEXT_KIND, kFontText, kBorderedText, 100, 80, 300, 16, &kCustomizeLabels[1]),
    GADGET(BUTTON_KIND, kFontSelect, kKeyLabel, 402, 80, 60, 16, &kCustomizeLabels[2]),
    GADGET(STRING_KIND, kIconString, kAlwaysDisabled, 100, 145, 300, 16, &kCustomizeLabels[3]),
    GADGET(BUTTON_KIND, kIconSearch, kAlwaysDisabled, 402, 145, 60, 16, &kCustomizeLabels[4]),
    END_OF_GADGETS,
};

DecorationDescriptor customizeDecorations[] = {
    PAGE_AREA,
    GROUP(15, 35, 500, 75, &kCustomizeTitles[0]),
    GROUP(15, 120, 500, 170, &kCustomizeTitles[1]),
    END_OF_DECORATIONS,
};

// --- page 4: About --------------------------------------------------------------------
TextAttr aboutTextFont;
TextAttr aboutHeadingFont;
const LabelRecord kAboutText{kNoCatalogEntry, nullptr, &aboutTextFont, PLACETEXT_IN};
const LabelRecord kAboutHeading{kNoCatalogEntry, nullptr, &aboutHeadingFont, PLACETEXT_IN};
TagItem aboutTags[kAboutLineCount][3];

#define ABOUT(i) GADGET(TEXT_KIND, kFirstAboutLine + i, aboutTags[i], 15, 35 + (i) * 236 / 13, 500, 16, nullptr)
GadgetDescriptor aboutGadgets[] = {
    ABOUT(0), ABOUT(1), ABOUT(2),  ABOUT(3),  ABOUT(4),  ABOUT(5),  ABOUT(6),
    ABOUT(7), ABOUT(8), ABOUT(9), ABOUT(10), ABOUT(11), ABOUT(12), ABOUT(13),
    END_OF_GADGETS,
};
#undef ABOUT

DecorationDescriptor aboutDecorations[] = {PAGE_AREA, END_OF_DECORATIONS};

void fillChoices(CONST_STRPTR *choices, const LONG *ids, const CONST_STRPTR *texts, size_t count, TagItem *tags) {
    for (size_t i = 0; i < count; ++i) choices[i] = getString(ids[i], texts[i]);
    choices[count] = nullptr;
    tags[0].ti_Data = reinterpret_cast<uintptr_t>(choices);
}

void buildChoiceLists() {
    const LONG colorIds[] = {79, 80, 81, 82, 83, 84};
    const CONST_STRPTR colorTexts[] = {"Like server", "8 colors", "64 colors", "256 colors", "65536 colors",
                                       "16M colors"};
    fillChoices(colorChoices, colorIds, colorTexts, 6, colorTags);
    const LONG displayIds[] = {85, 86, 126};
    const CONST_STRPTR displayTexts[] = {"Window", "Full screen", "No display"};
    fillChoices(displayChoices, displayIds, displayTexts, 3, displayTags);
    const LONG viewIds[] = {87, 88};
    const CONST_STRPTR viewTexts[] = {"Normal", "Scaled"};
    fillChoices(viewChoices, viewIds, viewTexts, 2, viewTags);
    const LONG typeIds[] = {89, 90, 91};
    const CONST_STRPTR typeTexts[] = {"Auto-detect screen mode", "Ask screen mode", "Use specified screen mode"};
    fillChoices(modeTypeChoices, typeIds, typeTexts, 3, modeTypeTags);
    const LONG styleIds[] = {92, 93, 94};
    const CONST_STRPTR styleTexts[] = {"Gadtools (Like OS3.1)", "Reaction (Like OS3.5+)", "Magic User Interface"};
    fillChoices(styleChoices, styleIds, styleTexts, 3, styleTags);
}

void buildAboutLines() {
    for (size_t i = 0; i < kAboutLineCount; ++i) {
        const AboutLine &line = aboutLine(i);
        aboutGadgets[i].label = line.heading ? &kAboutHeading : &kAboutText;
        aboutTags[i][0] = {GTTX_Text, reinterpret_cast<uintptr_t>(line.text)};
        aboutTags[i][1] = {GTTX_Justification, GTJ_CENTER};
        aboutTags[i][2] = {TAG_DONE, 0};
    }
}

// The cycle's mark grows with the gadget's height beyond the designed row.
void widenCycle(GadgetDescriptor *table, UWORD id, const CONST_STRPTR *choices) {
    GadgetDescriptor *d = findDescriptor(table, id);
    d->width = static_cast<WORD>(widestText(d, choices) + std::max<LONG>(0, d->height - kDesignRowHeight));
}

LONG textWidthOf(CONST_STRPTR text) {
    IntuiText measure{};
    measure.ITextFont = &labelFont;
    measure.IText = text;
    return IntuiTextLength(&measure);
}

// The Scale number keeps room for two digits, and its arrows are square.
void fitScaleRow() {
    GadgetDescriptor *number = findDescriptor(codecsGadgets, kScaleNumber);
    number->width = static_cast<WORD>(std::max<LONG>(number->width, textWidthOf("99") + 12));
    for (UWORD id : {kScaleDown, kScaleUp}) {
        GadgetDescriptor *arrow = findDescriptor(codecsGadgets, id);
        arrow->width = std::max(arrow->width, arrow->height);
    }
}

void placeRightOf(GadgetDescriptor *table, UWORD anchorId, LONG gap, const LONG *ids) {
    const GadgetDescriptor *anchor = findDescriptor(table, anchorId);
    LONG x = anchor->left + anchor->width + gap;
    const LONG shift = x - findDescriptor(table, static_cast<UWORD>(ids[0]))->left;
    for (const LONG *id = ids; *id != kEndOfIds; ++id) findDescriptor(table, static_cast<UWORD>(*id))->left += shift;
}

// Rows are designed for a line of 8 pixels; a taller font spreads them out
// in proportion, so that no label or choice is cut.
void stretchRows(GadgetDescriptor *gadgets, DecorationDescriptor *decorations, LONG lineHeight) {
    const LONG wanted = lineHeight + kRowMargin;
    if (wanted <= kDesignRowHeight) return;
    for (GadgetDescriptor *d = gadgets; d != nullptr && d->kind != kEndOfTable; ++d) {
        d->top = static_cast<WORD>(d->top * wanted / kDesignRowHeight);
        d->height = static_cast<WORD>(d->height * wanted / kDesignRowHeight);
    }
    for (DecorationDescriptor *d = decorations; d != nullptr && d->kind != kEndOfTable; ++d) {
        d->top = static_cast<WORD>(d->top * wanted / kDesignRowHeight);
        d->height = static_cast<WORD>(d->height * wanted / kDesignRowHeight);
    }
}

// The boxes for the screen, the rows as tall as the font needs, the check
// boxes in their cells: what the placing across the page starts from.
void preparePage(GadgetDescriptor *gadgets, DecorationDescriptor *decorations, bool highRes, LONG lineHeight) {
    prepareBoxes(gadgets, decorations, highRes);
    stretchRows(gadgets, decorations, lineHeight);
    fitToCells(gadgets);
}

// Special stands right of Startup, however wide Startup's labels are. The
// security list has a row of its own; the user name, the file and its Select
// share the next, each field as wide as the font needs for a usual text.
void layOutMiscPage() {
    const LONG column[] = {kSecurityString, kUserString, kEndOfIds};
    alignLabels(20, kNoLimit, miscGadgets, column);
    const LONG digit = textWidthOf("0");
    GadgetDescriptor *user = findDescriptor(miscGadgets, kUserString);
    user->width = static_cast<WORD>(std::max<LONG>(user->width, 12 * digit + 12));
    GadgetDescriptor *caFile = findDescriptor(miscGadgets, kCaFileString);
    caFile->left = static_cast<WORD>(user->left + user->width + 16 + labelWidth(caFile));
    caFile->width = static_cast<WORD>(std::max<LONG>(caFile->width, 24 * digit + 12));
    const LONG natural[] = {kCaFileSelect, kEndOfIds};
    setNaturalWidths(miscGadgets, natural);
    const LONG select[] = {kCaFileSelect, kEndOfIds};
    placeRightOf(miscGadgets, kCaFileString, 2, select);
    const GadgetDescriptor *selectButton = findDescriptor(miscGadgets, kCaFileSelect);
    GadgetDescriptor *security = findDescriptor(miscGadgets, kSecurityString);
    security->width = static_cast<WORD>(std::max<LONG>(33 * digit + 12, selectButton->left + selectButton->width - security->left));

    DecorationDescriptor &startup = miscDecorations[1];
    DecorationDescriptor &special = miscDecorations[3];
    LONG startupRight = 0;
    for (UWORD id : {kSharedBox, kIconifyBox, kListenBox}) {
        const GadgetDescriptor *d = findDescriptor(miscGadgets, id);
        startupRight = std::max<LONG>(startupRight, d->left + d->width + 8 + labelWidth(d));
    }
    const LONG shift = std::max<LONG>(0, startupRight + 10 - (startup.left + startup.width));
    if (shift == 0) return;
    startup.width = static_cast<WORD>(startup.width + shift);
    // Special keeps its right edge, which grows with the window.
    special.left = static_cast<WORD>(special.left + shift);
    special.width = static_cast<WORD>(special.width - shift);
    findDescriptor(miscGadgets, kNoWaitBox)->left += static_cast<WORD>(shift);
}

}  // namespace

GadgetDescriptor optionsMainGadgets[] = {
    GADGET(BUTTON_KIND, 0, kKeyLabel, 5, 5, 80, 16, &kMainLabels[0]),
    GADGET(BUTTON_KIND, 1, kKeyLabel, 90, 5, 80, 16, &kMainLabels[1]),
    GADGET(BUTTON_KIND, 2, kKeyLabel, 175, 5, 80, 16, &kMainLabels[2]),
    GADGET(BUTTON_KIND, 3, kKeyLabel, 260, 5, 80, 16, &kMainLabels[3]),
    GADGET(BUTTON_KIND, 4, kKeyLabel, 345, 5, 80, 16, &kMainLabels[4]),
    GADGET(BUTTON_KIND, kSaveAsButton, kKeyLabel, 5, 345, 100, 16, &kMainLabels[5]),
    GADGET(BUTTON_KIND, kTestButton, kKeyLabel, 10, 345, 100, 16, &kMainLabels[6]),
    GADGET(BUTTON_KIND, kUseButton, kKeyLabel, 15, 345, 100, 16, &kMainLabels[7]),
    GADGET(BUTTON_KIND, kCancelButton, kKeyLabel, 20, 345, 100, 16, &kMainLabels[8]),
    END_OF_GADGETS,
};
DecorationDescriptor optionsMainDecorations[] = {PAGE_AREA, END_OF_DECORATIONS};

GadgetDescriptor *const optionsPageGadgets[] = {codecsGadgets, miscGadgets, displayGadgets, customizeGadgets,
                                                aboutGadgets};
DecorationDescriptor *const optionsPageDecorations[] = {codecsDecorations, miscDecorations, displayDecorations,
                                                        customizeDecorations, aboutDecorations};

namespace {

UBYTE lowerCase(UBYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<UBYTE>(c - 'A' + 'a') : c; }

LONG keyGadget(const GadgetDescriptor *table, UBYTE key) {
    for (const GadgetDescriptor *d = table; d->kind != kEndOfTable; ++d) {
        const auto *label = static_cast<const LabelRecord *>(d->label);
        if (label == nullptr || label->text == nullptr) continue;
        const char *text = getString(static_cast<LONG>(label->catalogId), label->text);
        for (const char *c = text; *c != '\0' && c[1] != '\0'; ++c) {
            if (*c != '_') continue;
            if (lowerCase(static_cast<UBYTE>(c[1])) == lowerCase(key)) return d->id;
            break;
        }
    }
    return -1;
}

}  // namespace

LONG optionsKeyGadget(LONG page, UBYTE key) {
    const LONG id = keyGadget(optionsMainGadgets, key);
    if (id >= 0 || page < 0 || page >= 5) return id;
    return keyGadget(optionsPageGadgets[page], key);
}

void setScaleArrowImages(Image *down, Image *up) {
    scaleDownTags[0].ti_Data = reinterpret_cast<uintptr_t>(down);
    scaleUpTags[0].ti_Data = reinterpret_cast<uintptr_t>(up);
}

LONG choiceCount(UWORD id) {
    const CONST_STRPTR *choices = nullptr;
    switch (id) {
    case kColorsCycle: choices = colorChoices; break;
    case kEncoderCycle: choices = kEncoderChoices; break;
    case kDisplayCycle: choices = displayChoices; break;
    case kViewCycle: choices = viewChoices; break;
    case kModeTypeCycle: choices = modeTypeChoices; break;
    default: return 0;
    }
    LONG count = 0;
    while (choices[count] != nullptr) ++count;
    return count;
}

LONG layOutOptions(const DialogFont *font, bool highRes, LONG *innerWidth) {
    fillTextAttr(font, &labelFont, FS_NORMAL);
    fillTextAttr(font, &titleFont, FS_NORMAL);
    fillTextAttr(font, &aboutTextFont, FS_NORMAL);
    fillTextAttr(font, &aboutHeadingFont, FSF_BOLD | FSF_UNDERLINED);
    buildChoiceLists();
    buildAboutLines();

    const LONG lineHeight = labelFont.ta_YSize;
    preparePage(optionsMainGadgets, optionsMainDecorations, highRes, lineHeight);
    layoutRow(5, 520, optionsMainGadgets, kPageButtons, false);

    preparePage(codecsGadgets, codecsDecorations, highRes, lineHeight);
    widenCycle(codecsGadgets, kColorsCycle, colorChoices);
    widenCycle(codecsGadgets, kEncoderCycle, kEncoderChoices);
    alignLabels(20, kNoLimit, codecsGadgets, nullptr);
    const GadgetDescriptor *jpeg = findDescriptor(codecsGadgets, kJpegBox);
    const LONG sliders[] = {kQualitySlider, kCompressionSlider, kEndOfIds};
    alignLabels(jpeg->left + jpeg->width + 10, kNoLimit, codecsGadgets, sliders);
    // The scale arrows stay beside the number as it moved, side by side.
    fitScaleRow();
    const LONG downArrow[] = {kScaleDown, kEndOfIds};
    placeRightOf(codecsGadgets, kScaleNumber, 1, downArrow);
    const LONG upArrow[] = {kScaleUp, kEndOfIds};
    placeRightOf(codecsGadgets, kScaleDown, 0, upArrow);

    preparePage(miscGadgets, miscDecorations, highRes, lineHeight);
    layOutMiscPage();

    preparePage(displayGadgets, displayDecorations, highRes, lineHeight);
    const LONG natural[] = {kScreenSelect, kEndOfIds};
    setNaturalWidths(displayGadgets, natural);
    widenCycle(displayGadgets, kDisplayCycle, displayChoices);
    widenCycle(displayGadgets, kViewCycle, viewChoices);
    widenCycle(displayGadgets, kModeTypeCycle, modeTypeChoices);
    alignLabels(20, kNoLimit, displayGadgets, nullptr);
    // The overlay column starts right of the View cycle and of the Smooth
    // label below it, whichever reaches further.
    GadgetDescriptor *threshold = findDescriptor(displayGadgets, kThresholdInteger);
    threshold->width = static_cast<WORD>(std::max<LONG>(threshold->width, textWidthOf("00000") + 12));
    const GadgetDescriptor *view = findDescriptor(displayGadgets, kViewCycle);
    const GadgetDescriptor *smooth = findDescriptor(displayGadgets, kSmoothBox);
    const LONG overlayLeft = std::max<LONG>(view->left + view->width, smooth->left + smooth->width + 8 + labelWidth(smooth)) + 20;
    for (UWORD id : {kOverlayBox, kThresholdInteger}) findDescriptor(displayGadgets, id)->left = static_cast<WORD>(overlayLeft);
    // Remote resize shares the Toolbar row, in the overlay column unless the
    // Toolbar label reaches further.
    const GadgetDescriptor *toolbar = findDescriptor(displayGadgets, kToolbarBox);
    const LONG remoteLeft = std::max<LONG>(overlayLeft, toolbar->left + toolbar->width + 8 + labelWidth(toolbar) + 20);
    findDescriptor(displayGadgets, kRemoteResizeBox)->left = static_cast<WORD>(remoteLeft);
    const LONG screenSelect[] = {kScreenSelect, kEndOfIds};
    placeRightOf(displayGadgets, kScreenText, 2, screenSelect);

    preparePage(customizeGadgets, customizeDecorations, highRes, lineHeight);
    const LONG customizeNatural[] = {kFontSelect, kIconSearch, kEndOfIds};
    setNaturalWidths(customizeGadgets, customizeNatural);
    widenCycle(customizeGadgets, kStyleCycle, styleChoices);
    alignLabels(20, kNoLimit, customizeGadgets, nullptr);
    const LONG fontSelect[] = {kFontSelect, kEndOfIds};
    placeRightOf(customizeGadgets, kFontText, 2, fontSelect);
    const LONG iconSearch[] = {kIconSearch, kEndOfIds};
    placeRightOf(customizeGadgets, kIconString, 2, iconSearch);

    preparePage(aboutGadgets, aboutDecorations, highRes, lineHeight);

    // As wide as the widest page, the row of page buttons and the bottom row need.
    LONG extra = 0;
    for (LONG page = 0; page < 4; ++page) {
        extra = std::max(extra, rightExtent(optionsPageGadgets[page]) + kPageRightMargin - kOptionsInnerWidth);
    }
    extra = std::max(extra, rightExtent(optionsMainGadgets) + kTabsRightMargin - kOptionsInnerWidth);
    // The About lines are texts of their own, each to be read whole.
    for (size_t i = 0; i < kAboutLineCount; ++i) {
        const AboutLine &line = aboutLine(i);
        IntuiText measure{};
        measure.ITextFont = line.heading ? &aboutHeadingFont : &aboutTextFont;
        measure.IText = line.text;
        extra = std::max<LONG>(extra, IntuiTextLength(&measure) + 2 * kAboutMargin - aboutGadgets[i].width);
    }
    LONG bottomRow = 0;
    for (const LONG *id = kBottomButtons; *id != kEndOfIds; ++id) {
        bottomRow += naturalWidth(findDescriptor(optionsMainGadgets, static_cast<UWORD>(*id))) + kBottomGap;
    }
    extra = std::max(extra, bottomRow - kBottomGap + 10 - kOptionsInnerWidth);
    *innerWidth = kOptionsInnerWidth + extra;
    if (extra > 0) {
        const LONG edge = kOptionsInnerWidth - kPageRightMargin;
        widenDecorations(optionsMainDecorations, edge, extra);
        for (LONG page = 0; page < 5; ++page) widenDecorations(optionsPageDecorations[page], edge, extra);
        for (GadgetDescriptor *line = aboutGadgets; line->kind != kEndOfTable; ++line) {
            line->width = static_cast<WORD>(line->width + extra);
        }
    }
    spreadRow(5, *innerWidth - 10, optionsMainGadgets, kBottomButtons);

    LONG innerHeight = kOptionsInnerHeight;
    scaleHeight(&innerHeight, highRes);
    const LONG wanted = lineHeight + kRowMargin;
    return wanted > kDesignRowHeight ? innerHeight * wanted / kDesignRowHeight : innerHeight;
}
