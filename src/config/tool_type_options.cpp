#include "config/option_readers.h"
#include "config/option_table.h"
#include "config/read_options.h"
#include "platform/dos.h"
#include "platform/icon.h"
#include "platform/workbench.h"

LONG readToolTypeOptions(const WBStartup *startup, char **path, const OptionTargets &targets) {
    if (startup == nullptr || startup->sm_NumArgs <= 0 || startup->sm_ArgList == nullptr) return 0;

    // The last argument: the program's own icon, or the project icon it was opened through.
    const WBArg &argument = startup->sm_ArgList[startup->sm_NumArgs - 1];
    const BPTR oldFolder = CurrentDir(argument.wa_Lock);
    *path = iconPath(argument.wa_Lock, argument.wa_Name);

    LONG result = 0;
    DiskObject *icon = GetDiskObject(argument.wa_Name);
    if (icon == nullptr) {
        result = IoErr();
        if (result <= 0) result = ERROR_OBJECT_NOT_FOUND;
        // The program opened on its own without an icon beside it: nothing to
        // read, so the defaults stand.
        if (startup->sm_NumArgs == 1 && result == ERROR_OBJECT_NOT_FOUND) result = 0;
    } else {
        *targets.hostGiven = false;
        *targets.passwordGiven = false;
        setOptionDefaults(targets.host, targets.port, targets.password, targets.viewer, targets.protocol);
        const OptionSource source = OptionSource::toolTypes(icon->do_ToolTypes);
        result = takeOptions(source, targets);
        if (result == 0 && source.badNumber() != nullptr) {
            // As after a command line that could not be read: the defaults, and the error.
            *targets.hostGiven = false;
            *targets.passwordGiven = false;
            setOptionDefaults(targets.host, targets.port, targets.password, targets.viewer, targets.protocol);
            *targets.faultSubject = source.badNumber();
            result = ERROR_BAD_NUMBER;
        }
        targets.viewer->programIcon = icon;
    }
    CurrentDir(oldFolder);
    return result;
}
