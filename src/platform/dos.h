// dos: argument parsing, faults, global variables, numbers, paths and locks.
#pragma once

#include "exec_types.h"

// --- the start of the program ------------------------------------------------
struct WBStartup;

// Hands the process arguments to dos before anything else runs. Returns the
// Workbench start message when the program was started from the desktop
// (see workbench.h), else none.
WBStartup *StartProcess(int argc, char **argv);
void EndProcess();

// Non-null when started from a shell.
struct CommandLineInterface {
    LONG cli_Result2;
};
CommandLineInterface *Cli();

// --- ReadArgs -------------------------------------------------------------
// The template rules of the shell: items separated by commas, aliases with '=',
// modifiers /A /K /N /S /T /M /F; keywords case-insensitive; "KEY=value",
// "KEY value" and quoted values; non-keyword words fill the non-switch items in
// order. A /N item's slot points at a LONG.
struct RDArgs {
    void *rda_Host;  // what the parse allocated, freed by FreeArgs
};

// Each result slot is pointer-sized here, since it carries a pointer or a flag.
RDArgs *ReadArgs(CONST_STRPTR argTemplate, intptr_t *array, RDArgs *args);
void FreeArgs(RDArgs *args);

// --- faults ---------------------------------------------------------------
enum : LONG {
    ERROR_NO_FREE_STORE = 103,
    ERROR_BAD_TEMPLATE = 114,
    ERROR_BAD_NUMBER = 115,
    ERROR_REQUIRED_ARG_MISSING = 116,
    ERROR_KEY_NEEDS_ARG = 117,
    ERROR_TOO_MANY_ARGS = 118,
    ERROR_LINE_TOO_LONG = 120,
    ERROR_OBJECT_NOT_FOUND = 205,
    ERROR_OBJECT_WRONG_TYPE = 212,
    ERROR_DISK_WRITE_PROTECTED = 214,
    ERROR_READ_PROTECTED = 224,
    ERROR_WRITE_PROTECTED = 223,
    ERROR_NOT_A_DOS_DISK = 225,
    ERROR_NO_MORE_ENTRIES = 232,
};

LONG IoErr();
LONG SetIoErr(LONG code);
// "header: text" (or the text alone without a header) on standard error.
BOOL PrintFault(LONG code, CONST_STRPTR header);
// The same text into buffer; returns its length.
LONG Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG length);

// --- global variables -----------------------------------------------------
// The process environment first; then the saved variables, one file each in the
// user's configuration folder ($XDG_CONFIG_HOME/farsight/env, default
// ~/.config/farsight/env). SetVar with GVF_SAVE_VAR writes that file too.
constexpr ULONG GVF_GLOBAL_ONLY = 0x100;
constexpr ULONG GVF_LOCAL_ONLY = 0x200;
constexpr ULONG GVF_BINARY_VAR = 0x400;
constexpr ULONG GVF_DONT_NULL_TERM = 0x800;
constexpr ULONG GVF_SAVE_VAR = 0x1000;

// Returns the length of the value (cut to size - 1 and terminated), or -1.
LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags);
// A size of -1 takes buffer's string length. A null buffer deletes the variable.
BOOL SetVar(CONST_STRPTR name, CONST_STRPTR buffer, LONG size, ULONG flags);

// --- numbers --------------------------------------------------------------
// Optional blanks, sign and decimal digits; returns the characters used, or -1
// when no digit was read.
LONG StrToLong(CONST_STRPTR string, LONG *value);

// --- locks, paths, the program --------------------------------------------
constexpr LONG SHARED_LOCK = -2;
constexpr LONG ACCESS_READ = -2;
constexpr LONG EXCLUSIVE_LOCK = -1;
constexpr LONG ACCESS_WRITE = -1;

BPTR Lock(CONST_STRPTR name, LONG mode);
void UnLock(BPTR lock);
BPTR DupLock(BPTR lock);
BOOL NameFromLock(BPTR lock, STRPTR buffer, LONG length);
// Makes lock the current folder and returns the one before.
BPTR CurrentDir(BPTR lock);
BOOL AddPart(STRPTR dirName, CONST_STRPTR fileName, ULONG size);
CONST_STRPTR FilePart(CONST_STRPTR path);
CONST_STRPTR PathPart(CONST_STRPTR path);
BPTR GetProgramDir();
BOOL GetProgramName(STRPTR buffer, LONG length);

// Ticks of 1/50 second.
void Delay(LONG ticks);
