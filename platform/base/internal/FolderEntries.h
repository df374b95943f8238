#pragma once
// Inside the layer only: the entries of an open folder, links reported as links.
#include <optional>
#include <vector>

#include "platform/base/Files.h"

namespace plat::detail {

// Lists the folder open as `fd` (which it takes over and closes), skipping "." and "..".
std::optional<std::vector<DirEntry>> ReadFolderEntries(int fd);

}  // namespace plat::detail
