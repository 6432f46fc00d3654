// The headless host's clipboard and beep, shared with its operations table.
#pragma once

char *headlessGetClipboard();
bool headlessSetClipboard(const char *text);
void headlessBeep();
