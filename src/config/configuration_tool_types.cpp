#include "config/configuration_tool_types.h"

#include <cstdio>
#include <cstring>

#include "base/resources.h"
#include "config/option_table.h"
#include "platform/icon.h"

namespace {

// Room for one value's text: the longest option text and its NUL.
constexpr size_t kValueCapacity = kCaFileCapacity > kHostCapacity ? kCaFileCapacity : kHostCapacity;

// Appends entries to the array and their texts behind each other in the
// block; without an array it only measures.
struct EntryWriter {
    char **entries;
    size_t count;
    char *text;
    size_t used;
    size_t room;

    template <typename... Values>
    void add(const char *pattern, const char *name, Values... values) {
        const int length = std::snprintf(entries != nullptr ? text + used : nullptr,
                                         entries != nullptr ? room - used : 0, pattern, name, values...);
        if (length < 0) return;
        if (entries != nullptr) {
            if (used + static_cast<size_t>(length) >= room) return;  // measured first, so this cannot happen
            entries[count] = text + used;
        }
        ++count;
        used += static_cast<size_t>(length) + 1;
    }
};

size_t countEntries(char *const *entries) {
    size_t count = 0;
    if (entries != nullptr)
        while (entries[count] != nullptr) ++count;
    return count;
}

// Every entry of an option name goes, duplicates included; entries the
// program does not know stay in their order.
void removeOwnEntries(char **copy, size_t count, char *removed) {
    for (bool found = true; found;) {
        found = false;
        for (size_t row = 0; row < kOptionRowCount; ++row) {
            const char *name = kOptionRows[row].toolType();
            if (name == nullptr) continue;
            const char *value = FindToolType(copy, name);
            if (value == nullptr) continue;
            for (size_t i = 0; i < count; ++i) {
                if (copy[i] <= value && value <= copy[i] + stringLength(copy[i])) {
                    copy[i] = removed;
                    found = true;
                    break;
                }
            }
        }
    }
}

long formed(long long value, NumberForm form) {
    switch (form) {
    case NumberForm::kDecimal:
    case NumberForm::kUnsigned: break;
    case NumberForm::kModulo64: return static_cast<long>(static_cast<ULONG>(value) % 64);
    case NumberForm::kLow16: return static_cast<WORD>(value & 0xFFFF);
    case NumberForm::kMask16: return static_cast<long>(value & 0xFFFF);
    }
    return static_cast<long>(value);
}

void writeNumber(const OptionRow &row, long long value, EntryWriter *out) {
    if (row.form == NumberForm::kUnsigned)
        out->add("%s=%lu", row.toolType(), static_cast<unsigned long>(value));
    else
        out->add("%s=%ld", row.toolType(), formed(value, row.form));
}

// Whether the row's value is away from what not saving it gives.
bool worthSaving(const OptionRow &row, const OptionTargets &records) {
    switch (row.kind) {
    case OptionKind::kSwitch: {
        const long long value = row.field.value(records);
        if (row.field.type == FieldType::kFlag) return (value != 0) == (row.setTo != 0);
        return value == row.setTo;
    }
    case OptionKind::kNumber: {
        if (row.marker.present() && row.marker.value(records) != row.markerValue) return false;
        const long long value = row.field.value(records);
        return value >= row.lowest && value <= row.highest;
    }
    case OptionKind::kText:
    case OptionKind::kKeywordText: return row.field.text(records)[0] != '\0';
    }
    return false;
}

struct SaveWalk {
    const SavedConfiguration &values;
    OptionTargets records;
    EntryWriter *out;

    void writeValue(const OptionRow &row) const {
        switch (row.kind) {
        case OptionKind::kSwitch: out->add("%s", row.toolType()); break;
        case OptionKind::kNumber: writeNumber(row, row.field.value(records), out); break;
        case OptionKind::kText:
        case OptionKind::kKeywordText: out->add("%s=%s", row.toolType(), row.field.text(records)); break;
        }
    }

    // The row when it is worth saving, then the rows written with it.
    void write(size_t index) const {
        const OptionRow &row = kOptionRows[index];
        if (row.commandLineOnly || row.neverSaved) return;
        if (row.save != nullptr) {
            char text[kValueCapacity];
            if (!row.save(values, text, sizeof text)) return;
            out->add("%s=%s", row.toolType(), text);
        } else {
            if (!worthSaving(row, records)) return;
            writeValue(row);
        }
        for (size_t i = 0; i < kOptionRowCount; ++i) {
            const OptionRow &with = kOptionRows[i];
            if (with.savedWith != nullptr && std::strcmp(with.savedWith, row.name) == 0) writeValue(with);
        }
    }

    // In the rows' order; a row placed after another comes behind it.
    void writeAll() const {
        for (size_t index = 0; index < kOptionRowCount; ++index) {
            const OptionRow &row = kOptionRows[index];
            if (row.savedAfter != nullptr || row.savedWith != nullptr) continue;
            write(index);
            for (size_t i = 0; i < kOptionRowCount; ++i) {
                const char *after = kOptionRows[i].savedAfter;
                if (after != nullptr && std::strcmp(after, row.name) == 0) write(i);
            }
        }
    }
};

void writeOwnEntries(const SavedConfiguration &values, EntryWriter *out) {
    // The records are only read here.
    const OptionTargets records = {const_cast<char *>(values.host),
                                   const_cast<ULONG *>(&values.port),
                                   const_cast<char *>(values.password),
                                   const_cast<ViewerOptions *>(values.viewer),
                                   const_cast<ProtocolOptions *>(values.protocol),
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    SaveWalk{values, records, out}.writeAll();
}

}  // namespace

bool buildConfigurationToolTypes(const SavedConfiguration &values, char *const *oldEntries,
                                 ConfigurationToolTypes *out) {
    EntryWriter measure{nullptr, 0, nullptr, 0, 0};
    writeOwnEntries(values, &measure);

    const size_t oldCount = countEntries(oldEntries);
    const size_t pointers = (measure.count + oldCount + 1) + (oldCount + 1);
    const size_t textSize = measure.used + 2;
    auto *block = static_cast<char *>(allocClear(static_cast<ULONG>(pointers * sizeof(char *) + textSize)));
    if (block == nullptr) return false;
    auto **entries = reinterpret_cast<char **>(block);
    char **copy = entries + measure.count + oldCount + 1;
    char *text = reinterpret_cast<char *>(copy + oldCount + 1);
    char *removed = text++;  // the empty text a removed entry becomes

    for (size_t i = 0; i < oldCount; ++i) copy[i] = oldEntries[i];
    removeOwnEntries(copy, oldCount, removed);

    EntryWriter writer{entries, 0, text, 0, textSize - 1};
    writeOwnEntries(values, &writer);
    for (size_t i = 0; i < oldCount; ++i)
        if (copy[i] != removed) entries[writer.count++] = copy[i];
    entries[writer.count] = nullptr;
    *out = ConfigurationToolTypes{entries, block};
    return true;
}
