#include "icon.h"

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The result points into the entry itself, so a caller can tell which entry
// held the value (saving a configuration blanks entries that way).
STRPTR FindToolType(char *const *toolTypeArray, CONST_STRPTR typeName) {
    if (toolTypeArray == nullptr || typeName == nullptr) return nullptr;
    for (char *const *entry = toolTypeArray; *entry != nullptr; ++entry) {
        char *text = *entry;
        CONST_STRPTR name = typeName;
        while (*name != '\0' && lowerAscii(*text) == lowerAscii(*name)) {
            ++text;
            ++name;
        }
        // The whole name must match the whole part before '=', so that
        // HOST does not find HOSTNAME=...
        if (*name != '\0') continue;
        if (*text == '=') return text + 1;
        if (*text == '\0') return text;
    }
    return nullptr;
}
