#include "setup/core/ExtractResourceFile.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "setup/core/InstallEvents.h"

namespace {

constexpr std::string_view kPartMark = ".setup-part-";

// The new file is the process's own: two installers at once never write the same one.
std::string PartPathOf(const std::string& path) {
    return path + std::string(kPartMark) + std::to_string(plat::CurrentProcessId());
}

// A name PartPathOf gives, for any process.
bool IsPartFileName(const std::string& name) {
    const size_t mark = name.rfind(kPartMark);
    if (mark == std::string::npos || mark == 0 || mark + kPartMark.size() == name.size())
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(mark + kPartMark.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool ExtractResourceFile(plat::FolderTree& installFolder, const std::string& path, uint32_t resourceId,
                         const std::string& resourceType, const ResourceFinder& find) {
    const std::string folder = FolderOfPath(path);
    const std::string name = folder.empty() ? path : path.substr(folder.size() + 1);
    if (!installFolder.MakeFolders(folder)) {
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

void RemoveLeftoverPartFiles(plat::FolderTree& installFolder, const std::vector<InstallFileRecord>& records) {
    std::set<std::string> folders;
    for (const InstallFileRecord& record : records)
        folders.insert(FolderOfPath(plat::WithSlashSeparators(RecordPath(record))));
    for (const std::string& folder : folders) {
        const auto entries = installFolder.List(folder);  // none where it is missing, a link or a mount
        if (!entries)
            continue;
        for (const plat::DirEntry& entry : *entries) {
            if ((entry.attributes & plat::kAttributeDirectory) == 0 && IsPartFileName(entry.name))
                installFolder.DeleteFile(folder.empty() ? entry.name : folder + "/" + entry.name);
        }
    }
}
