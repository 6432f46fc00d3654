#include "dos.h"

LONG StrToLong(CONST_STRPTR string, LONG *value) {
    if (string == nullptr) return -1;
    LONG used = 0;
    while (string[used] == ' ' || string[used] == '\t') ++used;
    bool negative = false;
    if (string[used] == '-' || string[used] == '+') {
        negative = string[used] == '-';
        ++used;
    }
    // Unsigned so that an overlong number wraps like the original instead of overflowing.
    ULONG number = 0;
    LONG digits = 0;
    while (string[used] >= '0' && string[used] <= '9') {
        number = number * 10 + static_cast<ULONG>(string[used] - '0');
        ++used;
        ++digits;
    }
    if (digits == 0) return -1;
    if (negative) number = 0u - number;
    if (value != nullptr) *value = static_cast<LONG>(number);
    return used;
}
