#include "config/save_configuration.h"

#include "base/resources.h"
#include "base/status.h"
#include "platform/asl.h"
#include "platform/dos.h"
#include "platform/intuition.h"

namespace {

enum : LONG {
    kMsgSaveConfigurationTitle = 127,
    kMsgWriteConfigurationTitle = 128,
    kMsgFileExists = 129,
    kMsgOverwriteOrCancel = 130,
    kMsgWriteErrorTitle = 131,
    kMsgOk = 132,
};

constexpr char kIconEnding[] = ".info";
constexpr LONG kFaultTextCapacity = 64;

bool exists(const char *name) {
    const BPTR lock = Lock(name, SHARED_LOCK);
    if (lock == 0) return false;
    UnLock(lock);
    return true;
}

// "Overwrite" gives 1, "Cancel" 0.
bool overwriteWanted(Window *parent, const char *fileName) {
    const EasyStruct question{sizeof(EasyStruct), 0,
                              getString(kMsgWriteConfigurationTitle, "Write configuration message..."),
                              getString(kMsgFileExists, "The \"%s\" file already exists"),
                              getString(kMsgOverwriteOrCancel, "Overwrite|Cancel")};
    const uintptr_t arguments[] = {reinterpret_cast<uintptr_t>(fileName)};
    return EasyRequestArgs(parent, &question, nullptr, arguments) == 1;
}

// The system's text is shown as it stands, never as a pattern.
void showWriteError(Window *parent, LONG code) {
    char text[kFaultTextCapacity];
    Fault(code, nullptr, text, kFaultTextCapacity);
    const EasyStruct error{sizeof(EasyStruct), 0, getString(kMsgWriteErrorTitle, "Write configuration error..."), "%s",
                           getString(kMsgOk, "Ok")};
    const uintptr_t arguments[] = {reinterpret_cast<uintptr_t>(text)};
    EasyRequestArgs(parent, &error, nullptr, arguments);
}

// The icon's file name: the name as chosen with ".info" added, unless it
// ends in exactly that already.
char *iconFileName(const char *chosen) {
    const ULONG size = stringLength(chosen) + sizeof kIconEnding;
    auto *name = static_cast<char *>(allocClear(size));
    if (name == nullptr) return nullptr;
    copyString(name, chosen, size);
    if (char *dot = const_cast<char *>(lastDot(name)); dot != nullptr && compareStrings(dot, kIconEnding) == 0) *dot = '\0';
    copyString(name + stringLength(name), kIconEnding, sizeof kIconEnding);
    return name;
}

LONG writeNamed(ConfigurationSave *save, char *name) {
    if (exists(name) && !overwriteWanted(save->parent, name)) return kStatusOk;
    if (save->collect != nullptr) save->collect(save->data, &save->values);
    *const_cast<char *>(lastDot(name)) = '\0';  // PutDiskObject adds the ending itself
    if (writeConfigurationIcon(save->programPath, save->values, name)) return kStatusOk;
    const LONG code = IoErr();
    if (code == 0) return kStatusNoMemory;
    showWriteError(save->parent, code);
    return kStatusOk;
}

}  // namespace

LONG saveConfigurationAs(ConfigurationSave *save, const char *drawer, const char *fileName) {
    const BPTR folder = Lock(drawer != nullptr ? drawer : "", SHARED_LOCK);
    if (folder == 0) return kStatusNoMemory;
    const BPTR oldFolder = CurrentDir(folder);
    LONG status = kStatusNoMemory;
    if (char *name = iconFileName(fileName != nullptr ? fileName : "")) {
        status = writeNamed(save, name);
        freeMemory(name);
    }
    CurrentDir(oldFolder);
    UnLock(folder);
    return status;
}

LONG saveConfiguration(ConfigurationSave *save) {
    const TagItem tags[] = {{ASLFR_Window, reinterpret_cast<uintptr_t>(save->parent)},
                            {ASLFR_SleepWindow, TRUE},
                            {ASLFR_InitialPattern, reinterpret_cast<uintptr_t>("#?.info")},
                            {ASLFR_TitleText, reinterpret_cast<uintptr_t>(getString(kMsgSaveConfigurationTitle,
                                                                               "Save current configuration"))},
                            {ASLFR_DoSaveMode, TRUE},
                            {TAG_DONE, 0}};
    if (!AslRequest(save->fileRequester, tags)) return IoErr() == 0 ? kStatusOk : kStatusNoMemory;
    const auto *chosen = static_cast<const FileRequester *>(save->fileRequester);
    return saveConfigurationAs(save, chosen->fr_Drawer, chosen->fr_File);
}
