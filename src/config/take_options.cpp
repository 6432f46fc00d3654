// Taking a source's options into the records by the rows.
#include "base/resources.h"
#include "config/option_table.h"
#include "config/read_options.h"
#include "platform/icon.h"

long long OptionField::value(const OptionTargets &targets) const {
    const void *place = locate(targets);
    switch (type) {
    case FieldType::kFlag: return *static_cast<const UWORD *>(place);
    case FieldType::kUnsigned: return *static_cast<const ULONG *>(place);
    case FieldType::kSigned: return *static_cast<const LONG *>(place);
    case FieldType::kNone:
    case FieldType::kText: break;
    }
    return 0;
}

void OptionField::set(const OptionTargets &targets, long long value) const {
    void *place = locate(targets);
    switch (type) {
    case FieldType::kFlag: *static_cast<UWORD *>(place) = static_cast<UWORD>(value); break;
    case FieldType::kUnsigned: *static_cast<ULONG *>(place) = static_cast<ULONG>(value); break;
    case FieldType::kSigned: *static_cast<LONG *>(place) = static_cast<LONG>(value); break;
    case FieldType::kNone:
    case FieldType::kText: break;
    }
}

char *OptionField::text(const OptionTargets &targets) const {
    return type == FieldType::kText ? static_cast<char *>(locate(targets)) : nullptr;
}

bool OptionSource::given(size_t row) const {
    if (row >= kOptionRowCount) return false;
    if (slots_ != nullptr) return slots_[row] != 0;
    const char *name = kOptionRows[row].toolType();
    return entries_ != nullptr && name != nullptr && FindToolType(entries_, name) != nullptr;
}

const char *OptionSource::text(size_t row) const {
    if (row >= kOptionRowCount) return nullptr;
    if (slots_ != nullptr) return reinterpret_cast<const char *>(slots_[row]);
    const char *name = kOptionRows[row].toolType();
    return entries_ != nullptr && name != nullptr ? FindToolType(entries_, name) : nullptr;
}

bool OptionSource::number(size_t row, LONG *value) const {
    if (slots_ != nullptr) {
        const auto *number = row < kOptionRowCount ? reinterpret_cast<const LONG *>(slots_[row]) : nullptr;
        if (number == nullptr) return false;
        *value = *number;
        return true;
    }
    const char *text = this->text(row);
    if (text == nullptr) return false;
    if (readNumber(text, value)) return true;
    if (row < badRow_) badRow_ = row;
    return false;
}

const char *OptionSource::badNumber() const {
    return badRow_ < kOptionRowCount ? kOptionRows[badRow_].toolType() : nullptr;
}

namespace {

LONG takeValue(const OptionSource &source, size_t index, const OptionTargets &targets) {
    const OptionRow &row = kOptionRows[index];
    switch (row.kind) {
    case OptionKind::kSwitch:
        if (source.given(index)) row.field.set(targets, row.setTo);
        break;
    case OptionKind::kNumber: {
        LONG value = 0;
        if (!source.number(index, &value)) break;
        row.field.set(targets, value);
        if (row.marker.present()) row.marker.set(targets, row.markerValue);
        break;
    }
    case OptionKind::kText:
    case OptionKind::kKeywordText:
        if (const char *text = source.text(index))
            copyString(row.field.text(targets), text, static_cast<ULONG>(row.field.capacity));
        break;
    }
    return 0;
}

}  // namespace

// From the last row to the first, so that of two options setting the same
// value the one named first wins: PASS over SPASS, ASKMODEID over MODEID,
// NODISPLAY over WINDOW, a port in HOST over PORT.
LONG takeOptions(const OptionSource &source, const OptionTargets &targets) {
    for (size_t i = kOptionRowCount; i-- > 0;) {
        const OptionRow &row = kOptionRows[i];
        if (row.commandLineOnly && !source.isCommandLine()) continue;
        LONG taken = 0;
        if (row.take != nullptr)
            taken = row.take(source, i, targets);
        else if (row.field.present())
            taken = takeValue(source, i, targets);
        if (taken == kOptionRefused) return taken;
    }
    LONG result = 0;
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow &row = kOptionRows[i];
        if (row.finish == nullptr || (row.commandLineOnly && !source.isCommandLine())) continue;
        if (const LONG finished = row.finish(source, i, targets); finished != 0) result = finished;
    }
    return result;
}

void hideOptionSecrets(const OptionSource &source) {
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow &row = kOptionRows[i];
        if (row.hide == nullptr) continue;
        if (const char *text = source.text(i)) row.hide(text);
    }
}
