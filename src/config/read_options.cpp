#include "config/read_options.h"

#include "config/host_address.h"
#include "config/option_readers.h"
#include "config/via_gateway.h"
#include "base/resources.h"

namespace {

constexpr ULONG kPathCapacity = 1024;
constexpr LONG kPathHalf = 512;


}  // namespace

LONG readOptions(const WBStartup *startup, char **programPath, char *host, ULONG *port, char *password,
                 ViewerOptions *viewer, ProtocolOptions *protocol, bool *hostGiven, bool *passwordGiven,
                 OptionProblem *problem, CONST_STRPTR *faultSubject) {
    setOptionDefaults(host, port, password, viewer, protocol);
    CONST_STRPTR subject = nullptr;
    *problem = {};
    *programPath = nullptr;
    *hostGiven = false;
    *passwordGiven = false;
    const OptionTargets targets = {host,      port,          password, viewer, protocol,
                                   hostGiven, passwordGiven, &subject, problem};
    const LONG result = Cli() != nullptr ? readCommandLineOptions(programPath, targets)
                                         : readToolTypeOptions(startup, programPath, targets);
    normaliseOptions(viewer, protocol);
    if (faultSubject != nullptr) *faultSubject = result > 0 ? subject : nullptr;
    return result;
}

char *programPath() {
    const BPTR folder = GetProgramDir();
    if (folder == 0) return nullptr;
    auto *buffer = static_cast<char *>(allocClear(kPathCapacity));
    if (buffer == nullptr) return nullptr;
    if (!NameFromLock(folder, buffer, kPathHalf) || !GetProgramName(buffer + kPathHalf, kPathHalf) ||
        !AddPart(buffer, FilePart(buffer + kPathHalf), kPathCapacity)) {
        freeMemory(buffer);
        return nullptr;
    }
    return buffer;
}

char *iconPath(BPTR directory, CONST_STRPTR name) {
    if (name == nullptr) return nullptr;
    const ULONG size = stringLength(name) + kPathHalf + 1;
    auto *buffer = static_cast<char *>(allocClear(size));
    if (buffer == nullptr) return nullptr;
    // A name that is already a whole path (an argument whose folder could not
    // be locked) stands for itself.
    const char *part = name[0] == '/' ? name : FilePart(name);
    if (!NameFromLock(directory, buffer, kPathHalf) || !AddPart(buffer, part, size)) {
        freeMemory(buffer);
        return nullptr;
    }
    return buffer;
}

bool readNumber(CONST_STRPTR text, LONG *value) {
    if (text == nullptr) return false;
    LONG number = 0;
    if (StrToLong(text, &number) < 0) return false;
    *value = number;
    return true;
}

void noteOptionProblem(OptionProblem *kept, CONST_STRPTR problem, bool hostRefused) {
    if (kept == nullptr) return;
    copyString(kept->text, problem, sizeof kept->text);
    kept->hostRefused = kept->hostRefused || hostRefused;
}

bool takeViaOption(CONST_STRPTR text, ProtocolOptions *protocol, OptionProblem *kept) {
    if (text == nullptr) return true;
    if (text[0] != '\0') {
        ViaGateway gateway;
        char problem[kHostProblemCapacity];
        if (!readViaGateway(text, &gateway, problem, sizeof problem)) {
            noteOptionProblem(kept, problem, false);
            return false;
        }
    }
    copyString(protocol->via, text, kViaCapacity);
    return true;
}

