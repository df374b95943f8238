#pragma once
// Inside the layer only: removal of what stands in a folder held open, judged by what was opened,
// never by a path's spelling. A folder is emptied through open handles, entering neither a link
// nor another mount (a bind mount of the same volume included), so nothing outside is touched.
// Self-contained, so that the browser module can carry its own copy. Reentrant.
#include <sys/stat.h>

#include <string>
#include <vector>

namespace plat::detail {

// Opens the folder `name` of the open folder `at` (AT_FDCWD: the current folder), never through a
// link; -1 when it is no folder.
int OpenFolderAt(int at, const std::string& name);

// The names the open folder holds, "." and ".." left out.
std::vector<std::string> NamesIn(int folder);

// Removes what the open folder holds: links and other entries as they are, folders of its own
// mount emptied first; false when something stayed.
bool EmptyOpenFolder(int folder);

// Empties the folder `name` of the open folder `at`; false when it is not of `at`'s own mount
// (a mount there is never entered) or something stayed.
bool EmptyFolderAt(int at, const std::string& name);

// Removes the entry `name` of the open folder `folder` when it is still `judged` (a link as a
// link, a folder with what it holds): it is first renamed aside, so that what is removed is the
// very entry that was judged, and put back when something else was met there meanwhile (errno
// EAGAIN). False, with errno, when it stays.
bool RemoveJudgedEntry(int folder, const std::string& name, const struct stat& judged);

// Removes the entry `name` of the open folder `at` whatever it is, as RemoveJudgedEntry does;
// false, with `why`, when something stayed.
bool RemoveEntryAt(int at, const std::string& name, std::string* why);

// What an entry of the type in `mode` (st_mode) is, for a log line: "a link", "a folder",
// "a file", "a fifo", "a socket", "a device".
std::string KindOfEntry(mode_t mode);

}  // namespace plat::detail
