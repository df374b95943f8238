#pragma once
// Inside the layer only: the identity of a file from its stat data.
#include <sys/stat.h>

#include "platform/base/FolderTree.h"

namespace plat::detail {

inline FileIdentity IdentityOf(const struct stat& st) {
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace plat::detail
