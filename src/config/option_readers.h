// The two readers behind readOptions.
#pragma once

#include "config/option_table.h"

struct WBStartup;

[[nodiscard]] LONG readCommandLineOptions(char **programPath, const OptionTargets &targets);
[[nodiscard]] LONG readToolTypeOptions(const WBStartup *startup, char **programPath, const OptionTargets &targets);

// Keeps why a value or a host was not taken in the readers' problem (none:
// nobody asked).
void noteOptionProblem(OptionProblem *kept, CONST_STRPTR problem, bool hostRefused);
// VIA: kept when it names a gateway (or is empty: none); false with the
// problem noted when it is refused.
[[nodiscard]] bool takeViaOption(CONST_STRPTR text, ProtocolOptions *protocol, OptionProblem *kept);
