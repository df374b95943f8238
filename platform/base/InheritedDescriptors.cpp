/*
 * Closes the descriptors from 3 up, sparing the folder lock's handle when there is one to keep.
 */
#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "platform/base/FolderLock.h"
#include "platform/base/Process.h"

namespace plat {

void CloseInheritedDescriptors() {
    constexpr unsigned kFirstInherited = 3;
    const int kept = detail::HandedFolderLockHandle();
    if (kept < 0) {
        close_range(kFirstInherited, UINT_MAX, 0);
        return;
    }
    const auto handle = static_cast<unsigned>(kept);
    // For handle 3 the lower range would run from 3 to 2, which close_range rejects.
    if (handle > kFirstInherited) {
        close_range(kFirstInherited, handle - 1, 0);
    }
    close_range(handle + 1, UINT_MAX, 0);
}

}  // namespace plat
