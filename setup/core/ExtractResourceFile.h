#pragma once
#include <cstdint>
#include <string>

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
