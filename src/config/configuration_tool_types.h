// The tool types of a saved configuration, in the order the program reads
// them, followed by the template icon's entries that are not ours.
#pragma once

#include "config/configuration_icon.h"

// One allocation: the array and every text it points at. Free with freeMemory.
struct ConfigurationToolTypes {
    char **entries;  // none-ended
    APTR block;
};

// oldEntries: the template's tool types, or none. False without memory.
[[nodiscard]] bool buildConfigurationToolTypes(const SavedConfiguration &values, char *const *oldEntries,
                                               ConfigurationToolTypes *out);
