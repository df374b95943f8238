#pragma once
#include <cstdint>
#include <string>

#include "setup/core/InstallFileTable.h"

// Writes the file resource (`resourceId`, `resourceType`) to `target`, making its folder first.
// The bytes go to a new file beside the target, which then replaces the target by a rename, so a
// symbolic link at the target is replaced, never followed, and a file is never left half written
// under the target's name. Every write and the close are checked. On failure the detail event
// is sent ("create dir", "find resource", or "read resource" when the target cannot be written
// or replaced; none for a write that fell short) and false is returned, with the cause as the
// last error. The new file's name is the target's with the process id added, so installers
// running at once never share it.
bool ExtractResourceFile(const std::wstring& target, uint32_t resourceId, const std::string& resourceType,
                         const ResourceFinder& find = plat::FindResource);
