#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/FolderTree.h"
#include "setup/core/InstallFileTable.h"

// Writes the file resource (`resourceId`, `resourceType`) to `path` (native, relative) below the
// open install folder, making its folders first; every step goes through the open folder and no
// link is followed, so a folder swapped for a link meanwhile gets nothing. The bytes go to a new
// file beside the target, which then replaces the target by a rename, so a link at the target is
// replaced, never followed, and a file is never left half written under the target's name. Every
// write and the close are checked. On failure the detail event is sent ("create dir", "find
// resource", or "read resource" when the target cannot be written or replaced; none for a write
// that fell short) and false is returned, with the cause as the last error. The new file's name is
// the target's with the process id added, so installers running at once never share it.
bool ExtractResourceFile(plat::FolderTree& installFolder, const std::string& path, uint32_t resourceId,
                         const std::string& resourceType, const ResourceFinder& find = plat::FindResource);

// A name as ExtractResourceFile names the new file of `target` in process `pid`:
// "<target>.setup-part-<pid in decimal>"; nullopt for any other name.
struct PartFileName {
    std::string target;
    int pid = 0;
};
std::optional<PartFileName> ParsePartFileName(const std::string& name);

// Removes the new files that runs which ended in the middle of a file (killed) left in the folders
// of `records`: entries named as ExtractResourceFile names the new file of a record's file, whose
// process is not running (a running one may be a setup at work; what looks like a part file of
// another name, or of a running process, is left as the user's). Files and links go (a link as a
// link), folders stay; everything is reached through the open folder. The caller holds the
// folder's lock.
void RemoveLeftoverPartFiles(plat::FolderTree& installFolder, const std::vector<InstallFileRecord>& records);
