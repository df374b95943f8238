#include "setup/core/ExtractResourceFile.h"

#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "setup/core/InstallEvents.h"

namespace {

// The new file is the process's own: two installers at once never write the same one.
std::string PartPathOf(const std::string& path) {
    return path + ".setup-part-" + std::to_string(plat::CurrentProcessId());
}

}  // namespace

bool ExtractResourceFile(plat::FolderTree& installFolder, const std::string& path, uint32_t resourceId,
                         const std::string& resourceType, const ResourceFinder& find) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!installFolder.MakeFolders(slash == std::string::npos ? std::string() : path.substr(0, slash))) {
        SendInstallFail(kFailCreateDir);
        return false;
    }
    const plat::Resource* resource = find(resourceId, resourceType);
    if (resource == nullptr) {
        plat::SetLastError(plat::kErrorResourceNameNotFound);
        SendInstallFail(kFailFindResource);
        return false;
    }
    const std::string partPath = PartPathOf(path);
    installFolder.DeleteFile(partPath);  // a leftover of an earlier run, or a link, goes; a folder stays
    const int written =
        installFolder.WriteNewFile(partPath, plat::LoadResource(resource), plat::SizeofResource(resource));
    if (written == 1) {
        SendInstallFail(kFailReadResource);
        return false;
    }
    if (written == 2) {
        return false;
    }
    if (!installFolder.RenameInFolder(partPath, name)) {
        const uint32_t error = plat::GetLastError();
        installFolder.DeleteFile(partPath);
        plat::SetLastError(error);
        SendInstallFail(kFailReadResource);
        return false;
    }
    return true;
}
