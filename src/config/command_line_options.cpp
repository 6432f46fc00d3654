#include "base/resources.h"
#include "config/option_readers.h"
#include "config/option_table.h"
#include "config/read_options.h"
#include "platform/dos.h"
#include "platform/icon.h"

namespace {

constexpr LONG kPathNameCapacity = 512;

}  // namespace

LONG readCommandLineOptions(char **path, const OptionTargets &targets) {
    *path = programPath();
    *targets.hostGiven = false;
    *targets.passwordGiven = false;

    intptr_t slots[kMostOptionRows] = {};
    RDArgs *args = ReadArgs(kOptionTemplate, slots, nullptr);
    if (args == nullptr) {
        // No fault: the template was asked for and printed.
        const LONG error = IoErr();
        return error > 0 ? error : -1;
    }
    const OptionSource source = OptionSource::commandLine(slots);
    hideOptionSecrets(source);
    const LONG result = takeOptions(source, targets);
    if (result == kOptionRefused) {
        FreeArgs(args);
        return result;
    }

    // The icon beside the program itself; the bare name it was started under
    // would be looked for in the current folder when the program came from PATH.
    char name[kPathNameCapacity];
    const char *iconName = *path;
    if (iconName == nullptr && GetProgramName(name, sizeof name)) iconName = name;
    targets.viewer->programIcon = iconName != nullptr ? GetDiskObject(iconName) : nullptr;

    FreeArgs(args);
    return result;
}
