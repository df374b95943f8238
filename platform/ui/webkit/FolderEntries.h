#pragma once
// Internal to plat_ui_webkit: removal of what stands in the browser's folders, judged by what was
// opened, never by a path's spelling. A folder is emptied through open handles, entering neither
// a link nor another mount (a mount in it is never entered, so nothing outside is touched).
// Reentrant.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/internal/Descriptor.h"

namespace plat::webkit {

using detail::Descriptor;

// Opens the folder `name` of the open folder `at` (AT_FDCWD: the current folder), never through a
// link; -1 when it is no folder.
int OpenFolderAt(int at, const std::string& name);

// The names the open folder holds, "." and ".." left out.
std::vector<std::string> NamesIn(int folder);

// Empties the folder `name` of the open folder `at`; false when it is not of `at`'s own mount
// (a mount there is never entered) or something stayed.
bool EmptyFolderAt(int at, const std::string& name);

// What an entry of the type in `mode` (st_mode) is, for a log line: "a link", "a folder",
// "a file", "a fifo", "a socket", "a device".
std::string KindOfEntry(mode_t mode);

// Removes the entry `name` of the open folder `at` whatever it is, a folder with what it holds;
// false, with `why`, when something stayed.
bool RemoveEntryAt(int at, const std::string& name, std::string* why);

}  // namespace plat::webkit
