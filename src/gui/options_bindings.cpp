#include "gui/options_bindings.h"

#include <cstring>

#include "base/resources.h"
#include "config/option_table.h"
#include "gui/options_tables.h"
#include "gui/options_values.h"

namespace {

enum class GadgetForm : UBYTE {
    kBox,          // a checkbox, checked while the field is not 0
    kInverseBox,   // a checkbox, checked while the field is 0
    kGivenBox,     // a checkbox for the option's marker, and its level gadget for the field
    kCycle,        // a cycle whose choice stands for the field's value
    kNumberShown,  // a number shown (changed by buttons of its own)
    kString,       // a text field
};

struct OptionGadget {
    const char *option;  // the row's keyword
    LONG page;
    UWORD id;
    GadgetForm form;
    // kGivenBox: the gadget of the level and its tag (GTSL_Level: a slider,
    // which tells its level while dragged; GTIN_Number: an integer field).
    UWORD levelId = 0;
    ULONG levelTag = 0;
    // kCycle: the choice showing a value, and the value a choice stands for (itself without).
    LONG (*choiceOf)(ULONG value) = nullptr;
    ULONG (*valueOf)(LONG choice) = nullptr;
    // Enabled while the box is checked or the cycle's choice is not the first.
    UWORD enables[2] = {0, 0};
};

LONG encoderChoice(ULONG value) { return value < 8 ? static_cast<LONG>(value) : 0; }
LONG displayChoice(ULONG value) { return value <= 2 ? static_cast<LONG>(value) : 1; }
LONG viewChoice(ULONG value) { return value == 1 ? 1 : 0; }
LONG modeChoice(ULONG value) { return value <= 1 ? static_cast<LONG>(value) : 2; }

OptionGadget box(const char *option, LONG page, UWORD id, GadgetForm form = GadgetForm::kBox) {
    return OptionGadget{option, page, id, form};
}
OptionGadget givenBox(const char *option, LONG page, UWORD id, UWORD levelId, ULONG levelTag) {
    OptionGadget g{option, page, id, GadgetForm::kGivenBox, levelId, levelTag};
    g.enables[0] = levelId;
    return g;
}
OptionGadget cycle(const char *option, LONG page, UWORD id, LONG (*choiceOf)(ULONG),
                   ULONG (*valueOf)(LONG) = nullptr) {
    OptionGadget g{option, page, id, GadgetForm::kCycle};
    g.choiceOf = choiceOf;
    g.valueOf = valueOf;
    return g;
}

// The security list (checked, with the default list shown for none), the
// screen mode, the font and the file requesters are the window's own.
const OptionGadget kGadgets[] = {
    cycle("DEPTH", kPageCodecs, kColorsCycle, colorChoiceOf, depthOfColorChoice),
    box("SERVERSCALE", kPageCodecs, kScaleNumber, GadgetForm::kNumberShown),
    cycle("ENCODERID", kPageCodecs, kEncoderCycle, encoderChoice),
    box("NOCOPYRECT", kPageCodecs, kCopyRectBox, GadgetForm::kInverseBox),
    box("NOLOCALCURSOR", kPageCodecs, kLocalCursorBox, GadgetForm::kInverseBox),
    // The level stays as it was while the box is clear, for when it is checked again.
    givenBox("JPEG", kPageCodecs, kJpegBox, kQualitySlider, GTSL_Level),
    givenBox("ZLIB", kPageCodecs, kZlibBox, kCompressionSlider, GTSL_Level),
    box("NOSHARED", kPageMisc, kSharedBox),
    box("ICONIFY", kPageMisc, kIconifyBox),
    box("VIEWONLY", kPageMisc, kViewOnlyBox),
    box("NOCLIPBOARD", kPageMisc, kNoClipboardBox),
    box("KBEMUL", kPageMisc, kKeyEmulationBox),
    box("NOLAMIGAKEY", kPageMisc, kNoLeftAmigaBox),
    box("NOREPORTMOUSE", kPageMisc, kReportMouseBox),
    box("FLAG", kPageMisc, kNoWaitBox),
    box("LISTEN", kPageMisc, kListenBox),
    box("USER", kPageMisc, kUserString, GadgetForm::kString),
    box("X509CA", kPageMisc, kCaFileString, GadgetForm::kString),
    cycle("NODISPLAY", kPageDisplay, kDisplayCycle, displayChoice),
    box("TOOLBAR", kPageDisplay, kToolbarBox),
    box("AMIGACURSOR", kPageDisplay, kAmigaCursorBox),
    cycle("SCALE", kPageDisplay, kViewCycle, viewChoice),
    givenBox("OVERLAY", kPageDisplay, kOverlayBox, kThresholdInteger, GTIN_Number),
    box("SMOOTH", kPageDisplay, kSmoothBox),
    box("REMOTERESIZE", kPageDisplay, kRemoteResizeBox),
    [] {
        OptionGadget g = cycle("ASKMODEID", kPageDisplay, kModeTypeCycle, modeChoice);
        g.enables[0] = kScreenText;
        g.enables[1] = kScreenSelect;
        return g;
    }(),
    box("SCREENBAR", kPageDisplay, kScreenBarBox),
};

OptionTargets recordsOf(const OptionsWindow *record) {
    return OptionTargets{nullptr, nullptr, nullptr, record->viewer, record->protocol, nullptr, nullptr, nullptr, nullptr};
}

// A gadget naming no option (a row renamed) edits nothing.
const OptionRow &rowOf(const OptionGadget &gadget) {
    static const OptionRow kUnbound{""};
    const size_t row = findOptionRow(gadget.option);
    return row < kOptionRowCount ? kOptionRows[row] : kUnbound;
}

void enableDependents(OptionsWindow *record, const OptionGadget &gadget, bool enabled) {
    for (UWORD id : gadget.enables)
        if (id != 0) setPageGadget(record, gadget.page, id, GA_Disabled, enabled ? FALSE : TRUE);
}

void show(OptionsWindow *record, const OptionGadget &gadget) {
    const OptionTargets records = recordsOf(record);
    const OptionField &field = rowOf(gadget).field;
    if (!field.present()) return;
    switch (gadget.form) {
    case GadgetForm::kBox:
    case GadgetForm::kInverseBox: {
        const bool set = field.value(records) != 0;
        setPageGadget(record, gadget.page, gadget.id, GTCB_Checked,
                      set == (gadget.form == GadgetForm::kBox) ? TRUE : FALSE);
        break;
    }
    case GadgetForm::kGivenBox: {
        const bool given = rowOf(gadget).marker.value(records) != 0;
        setPageGadget(record, gadget.page, gadget.id, GTCB_Checked, given ? TRUE : FALSE);
        setPageGadget(record, gadget.page, gadget.levelId, gadget.levelTag,
                      static_cast<uintptr_t>(field.value(records)));
        enableDependents(record, gadget, given);
        break;
    }
    case GadgetForm::kCycle: {
        const LONG choice = gadget.choiceOf(static_cast<ULONG>(field.value(records)));
        setPageGadget(record, gadget.page, gadget.id, GTCY_Active, static_cast<uintptr_t>(choice));
        if (gadget.enables[0] != 0) enableDependents(record, gadget, choice != 0);
        break;
    }
    case GadgetForm::kNumberShown:
        setPageGadget(record, gadget.page, gadget.id, GTNM_Number, static_cast<uintptr_t>(field.value(records)));
        break;
    case GadgetForm::kString:
        setPageGadget(record, gadget.page, gadget.id, GTST_String, reinterpret_cast<uintptr_t>(field.text(records)));
        break;
    }
}

void take(OptionsWindow *record, const OptionGadget &gadget) {
    const OptionTargets records = recordsOf(record);
    const OptionRow &row = rowOf(gadget);
    if (!row.field.present()) return;
    const bool checked = pageGadgetValue(gadget.page, gadget.id, GTCB_Checked) != 0;
    switch (gadget.form) {
    case GadgetForm::kBox: row.field.set(records, checked ? 1 : 0); break;
    case GadgetForm::kInverseBox: row.field.set(records, checked ? 0 : 1); break;
    case GadgetForm::kGivenBox:
        row.marker.set(records, checked ? 1 : 0);
        enableDependents(record, gadget, checked);
        break;
    case GadgetForm::kCycle: {
        const auto choice = static_cast<LONG>(pageGadgetValue(gadget.page, gadget.id, GTCY_Active));
        row.field.set(records, gadget.valueOf != nullptr ? gadget.valueOf(choice) : static_cast<ULONG>(choice));
        if (gadget.enables[0] != 0) enableDependents(record, gadget, choice != 0);
        break;
    }
    case GadgetForm::kNumberShown: break;
    case GadgetForm::kString: {
        const auto *text = reinterpret_cast<const char *>(pageGadgetValue(gadget.page, gadget.id, GTST_String));
        copyString(row.field.text(records), text != nullptr ? text : "", static_cast<ULONG>(row.field.capacity));
        break;
    }
    }
}

}  // namespace

void showBoundValues(OptionsWindow *record) {
    for (const OptionGadget &gadget : kGadgets) show(record, gadget);
}

bool takeBoundGadget(OptionsWindow *record, UWORD id) {
    for (const OptionGadget &gadget : kGadgets) {
        if (gadget.id == id) {
            take(record, gadget);
            return true;
        }
        // An integer level counts when it is left; a slider's as it is dragged.
        if (gadget.form == GadgetForm::kGivenBox && gadget.levelId == id) {
            if (gadget.levelTag == GTIN_Number && rowOf(gadget).field.present())
                rowOf(gadget).field.set(recordsOf(record), static_cast<LONG>(pageGadgetValue(gadget.page, id, GTIN_Number)));
            return true;
        }
    }
    return false;
}

bool takeBoundSlider(OptionsWindow *record, const Gadget *gadget, UWORD level) {
    for (const OptionGadget &bound : kGadgets) {
        if (bound.form != GadgetForm::kGivenBox || bound.levelTag != GTSL_Level) continue;
        if (gadget == findGadget(optionsPageGadgets[bound.page], bound.levelId) && rowOf(bound).field.present()) {
            rowOf(bound).field.set(recordsOf(record), level);
            return true;
        }
    }
    return false;
}
