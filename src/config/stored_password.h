// The stored form of a password: the password enciphered under the program key
// and written as 16 digits, so that no saved configuration holds it in plain.
// The key is the global variable FarsightKey (16 hexadecimal digits) when set,
// else the built-in one; a form made under one key reads back only under it.
#pragma once

#include "platform/exec_types.h"

constexpr size_t kStoredPasswordCapacity = 17;  // 16 digits and the NUL

// Only the first 8 characters of plain count.
void encodePassword(CONST_STRPTR plain, char stored[kStoredPasswordCapacity]);
// Never fails: a digit outside the alphabet or a short form just gives a wrong password.
void decodePassword(CONST_STRPTR stored, char password[9]);
