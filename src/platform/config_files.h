// Files of the user's configuration folder that are not global variables
// (the known servers' certificates): read whole, written safely.
#pragma once

#include <string>

#include "exec_types.h"

// The user's configuration folder of this program ($XDG_CONFIG_HOME/farsight,
// by default ~/.config/farsight); the saved global variables live in its env.
[[nodiscard]] std::string configurationFolder();
// The user's cache folder of this program ($XDG_CACHE_HOME/farsight, by
// default ~/.cache/farsight): what may be lost and found again.
[[nodiscard]] std::string cacheFolder();
// Makes every missing folder of path, private to the user.
[[nodiscard]] bool makePrivateFolders(const std::string &path);

// The whole file, of at most limit bytes. False with errno set when it cannot
// be read: ENOENT when it is not there, EFBIG when larger than limit, EACCES
// when the folder is another user's or others may change it (what lies there
// could have been put by them), EINVAL when it is no regular file.
[[nodiscard]] bool readConfigurationFile(CONST_STRPTR name, ULONG limit, std::string *contents);
// Replaces the file with data, mode 0600, so that a reader never sees half of
// it and no link is followed; the folder is made private to the user when
// missing. False when the folder is another user's or others may write it, or
// a write failed.
[[nodiscard]] bool writeConfigurationFile(CONST_STRPTR name, const void *data, ULONG length);
