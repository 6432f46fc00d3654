// The options, each declared once: its keyword, its kind, where its value
// lives, its tool type and how a saved configuration keeps it. The command
// line's template, the tool-type reader, the icon writer and the options
// window all work from these rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/configuration_icon.h"
#include "config/option_field.h"

// The ReadArgs kinds: a switch (/S), a number (/N), a text, and a text that
// needs its keyword (/K).
enum class OptionKind : UBYTE { kSwitch, kNumber, kText, kKeywordText };

// How a saved number is written.
enum class NumberForm : UBYTE {
    kDecimal,   // as it is
    kUnsigned,  // as an unsigned number
    kModulo64,  // its remainder by 64
    kLow16,     // its low 16 bits, signed
    kMask16,    // its low 16 bits, unsigned
};

// A source's values for a reader: a ReadArgs result or an icon's tool types.
class OptionSource {
public:
    static OptionSource commandLine(const intptr_t *slots) { return OptionSource(slots, nullptr); }
    static OptionSource toolTypes(char *const *entries) { return OptionSource(nullptr, entries); }

    [[nodiscard]] bool isCommandLine() const { return slots_ != nullptr; }
    // A switch is given by being there, whatever a tool type's value says (WINDOW=NO too).
    [[nodiscard]] bool given(size_t row) const;
    // A text's value ("" for a bare tool type), or none when absent.
    [[nodiscard]] const char *text(size_t row) const;
    // False when absent or (a tool type) no number; the first such tool type
    // is kept, as the command line would refuse it too.
    [[nodiscard]] bool number(size_t row, LONG *value) const;
    // The name of the first tool type that held no number, or none.
    [[nodiscard]] const char *badNumber() const;

private:
    OptionSource(const intptr_t *slots, char *const *entries) : slots_(slots), entries_(entries) {}
    const intptr_t *slots_;
    char *const *entries_;
    mutable size_t badRow_ = SIZE_MAX;
};

// One option.
struct OptionRow {
    const char *name;
    const char *alias = nullptr;  // a second keyword, which is also the tool type's name
    OptionKind kind = OptionKind::kSwitch;
    OptionField field;
    ULONG setTo = 1;  // what a switch sets its field to
    // A number given also sets marker to markerValue (ZLIB: zlibGiven).
    OptionField marker;
    ULONG markerValue = 1;
    bool commandLineOnly = false;  // no tool type and never saved
    bool neverSaved = false;
    // A saved number is written when it lies in this range (and its marker is set).
    long long lowest = 0, highest = 0xFFFFFFFFLL;
    NumberForm form = NumberForm::kDecimal;
    // Written behind that option rather than in its own place, as the icons
    // saved before always had it.
    const char *savedAfter = nullptr;
    // Written (whatever its value) right behind that option when that one is.
    const char *savedWith = nullptr;

    // Hooks for what the kind alone does not say. take replaces taking the
    // value into the field: 0, or kOptionRefused with the problem noted.
    LONG (*take)(const OptionSource &source, size_t row, const OptionTargets &targets) = nullptr;
    // finish runs once every option was taken and none refused, so that
    // nothing is printed before a refusal: 0, or less than 0 when the program
    // should end after the reading.
    LONG (*finish)(const OptionSource &source, size_t row, const OptionTargets &targets) = nullptr;
    // save replaces the test and the value text: false when not written.
    bool (*save)(const SavedConfiguration &values, char *text, size_t capacity) = nullptr;
    // hide clears a secret from the process's arguments once read.
    void (*hide)(const char *text) = nullptr;

    [[nodiscard]] const char *toolType() const { return commandLineOnly ? nullptr : alias != nullptr ? alias : name; }

    // Builders, so that a row names only what is not the default.
    constexpr OptionRow withAlias(const char *other) const { OptionRow r = *this; r.alias = other; return r; }
    constexpr OptionRow withMarker(OptionField f, ULONG value) const {
        OptionRow r = *this; r.marker = f; r.markerValue = value; return r;
    }
    constexpr OptionRow savedIn(long long low, long long high, NumberForm how) const {
        OptionRow r = *this; r.lowest = low; r.highest = high; r.form = how; return r;
    }
    constexpr OptionRow writtenAfter(const char *other) const { OptionRow r = *this; r.savedAfter = other; return r; }
    constexpr OptionRow writtenWith(const char *other, NumberForm how) const {
        OptionRow r = *this; r.savedWith = other; r.form = how; return r;
    }
    constexpr OptionRow takenBy(LONG (*hook)(const OptionSource &, size_t, const OptionTargets &)) const {
        OptionRow r = *this; r.take = hook; return r;
    }
    constexpr OptionRow finishedBy(LONG (*hook)(const OptionSource &, size_t, const OptionTargets &)) const {
        OptionRow r = *this; r.finish = hook; return r;
    }
    constexpr OptionRow savedBy(bool (*hook)(const SavedConfiguration &, char *, size_t)) const {
        OptionRow r = *this; r.save = hook; return r;
    }
    constexpr OptionRow hiddenBy(void (*hook)(const char *)) const { OptionRow r = *this; r.hide = hook; return r; }
    constexpr OptionRow notSaved() const { OptionRow r = *this; r.neverSaved = true; return r; }
    constexpr OptionRow commandLineOnlyRow() const { OptionRow r = *this; r.commandLineOnly = true; return r; }
};

constexpr OptionRow switchOption(const char *name, OptionField f, ULONG setTo = 1) {
    OptionRow r{name};
    r.kind = OptionKind::kSwitch;
    r.field = f;
    r.setTo = setTo;
    return r;
}

constexpr OptionRow numberOption(const char *name, OptionField f) {
    OptionRow r{name};
    r.kind = OptionKind::kNumber;
    r.field = f;
    return r;
}

constexpr OptionRow textOption(const char *name, OptionField f, OptionKind kind = OptionKind::kText) {
    OptionRow r{name};
    r.kind = kind;
    r.field = f;
    return r;
}

// Room for the rows: a ReadArgs result holds one slot a row.
constexpr size_t kMostOptionRows = 64;
// The rows, in the order of the command-line template.
extern const OptionRow *const kOptionRows;
extern const size_t kOptionRowCount;
// "HOST,PORT/N,PASS,...": the ReadArgs template, one item a row.
extern const char *const kOptionTemplate;

// The row of a keyword (not an alias), or SIZE_MAX.
[[nodiscard]] size_t findOptionRow(const char *name);

// Takes every option the source gives into the targets: 0, kOptionRefused at
// the first value refused, or less than 0 when the program should end.
[[nodiscard]] LONG takeOptions(const OptionSource &source, const OptionTargets &targets);
// Clears every secret of a ReadArgs result from the process's arguments.
void hideOptionSecrets(const OptionSource &source);
