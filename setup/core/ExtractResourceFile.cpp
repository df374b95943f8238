#include "setup/core/ExtractResourceFile.h"

#include <errno.h>

#include <cstdio>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"
#include "setup/core/InstallEvents.h"
#include "setup/core/InstallFolders.h"

namespace {

// The new file is the process's own: two installers at once never write the same one.
std::string PartPathOf(const std::string& target) {
    return target + ".setup-part-" + std::to_string(plat::CurrentProcessId());
}

// Writes all bytes to a new file at `path` (never through an existing entry of that name).
// 1 when it could not be opened, 2 when a write or the close failed (the file is removed), 0 done.
int WriteNewFile(const std::string& path, const void* data, size_t size) {
    plat::DeleteFile(path);  // a leftover of an earlier run, or a link, goes; a folder stays and fails
    FILE* file = plat::OpenFile(path, "wbx");
    if (file == nullptr) {
        return 1;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        const int err = errno;
        plat::DeleteFile(path);
        plat::SetLastError(plat::ErrorFromErrno(err));
        return 2;
    }
    return 0;
}

}  // namespace

bool ExtractResourceFile(const std::wstring& target, uint32_t resourceId, const std::string& resourceType,
                         const ResourceFinder& find) {
    if (!MakeFolderForPath(target, true)) {
        SendInstallFail(kFailCreateDir);
        return false;
    }
    const plat::Resource* resource = find(resourceId, resourceType);
    if (resource == nullptr) {
        plat::SetLastError(plat::kErrorResourceNameNotFound);
        SendInstallFail(kFailFindResource);
        return false;
    }
    const std::string targetPath = plat::WideToUtf8(target);
    const std::string partPath = PartPathOf(targetPath);
    const int written = WriteNewFile(partPath, plat::LoadResource(resource), plat::SizeofResource(resource));
    if (written == 1) {
        SendInstallFail(kFailReadResource);
        return false;
    }
    if (written == 2) {
        return false;
    }
    if (!plat::MoveFile(partPath, targetPath, true)) {
        const uint32_t error = plat::GetLastError();
        plat::DeleteFile(partPath);
        plat::SetLastError(error);
        SendInstallFail(kFailReadResource);
        return false;
    }
    return true;
}
