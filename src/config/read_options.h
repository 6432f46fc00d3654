// Reading the options at start-up: the command line when the program was
// started from a shell, else the tool types of the icon it was opened with.
#pragma once

#include "config/option_field.h"
#include "config/options.h"
#include "platform/dos.h"

struct WBStartup;

// Fills the option set from the start's source and normalises it. startup is
// what StartProcess returned (none for a shell start). *programPath gets the
// program's path, allocated (free it with freeMemory), or none. The marks tell
// whether a host and a password were given.
//
// Result 0: read (*problem may still say why a given host was not
// taken: the program then shows it and asks for the server). kOptionRefused: a
// value was refused (a port outside 1 to 65535): *problem names it and
// the program ends with a failure. Greater than 0: a dos error code to print
// with PrintFault, with *faultSubject (when given) as its header: the name of
// the tool type that was no number, else none; the options are the defaults.
// Less than 0: CRYPT printed its stored form (or
// the template was asked for and printed) on
// standard output and the program should end.
[[nodiscard]] LONG readOptions(const WBStartup *startup, char **programPath, char *host, ULONG *port, char *password,
                               ViewerOptions *viewer, ProtocolOptions *protocol, bool *hostGiven,
                               bool *passwordGiven, OptionProblem *problem, CONST_STRPTR *faultSubject = nullptr);

constexpr LONG kOptionRefused = 0x7F000001;

// The full path of the running program, allocated; none when it cannot be built.
char *programPath();
// The full path of a desktop argument (its folder and name), allocated; or none.
char *iconPath(BPTR directory, CONST_STRPTR name);
// A decimal number at the start of text (optional blanks and sign): true with
// *value set, else false with *value untouched.
[[nodiscard]] bool readNumber(CONST_STRPTR text, LONG *value);
