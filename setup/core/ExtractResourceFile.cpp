#include "setup/core/ExtractResourceFile.h"

#include <algorithm>
#include <map>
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

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::optional<PartFileName> ParsePartFileName(const std::string& name) {
    const size_t mark = name.rfind(kPartMark);
    if (mark == std::string::npos || mark == 0)
        return std::nullopt;
    const std::string digits = name.substr(mark + kPartMark.size());
    // Exactly as PartPathOf writes a process id: decimal, no sign, no leading zero.
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return PartFileName{name.substr(0, mark), std::stoi(digits)};
}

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
    // The names written in each folder.
    std::map<std::string, std::set<std::string>> names;
    for (const InstallFileRecord& record : records) {
        const std::string path = plat::WithSlashSeparators(RecordPath(record));
        const std::string folder = FolderOfPath(path);
        names[folder].insert(folder.empty() ? path : path.substr(folder.size() + 1));
    }
    for (const auto& [folder, written] : names) {
        const auto entries = installFolder.List(folder);  // none where it is missing, a link or a mount
        if (!entries)
            continue;
        for (const plat::DirEntry& entry : *entries) {
            if ((entry.attributes & plat::kAttributeDirectory) != 0)
                continue;
            // Only the part of a name written here, by a process that is gone: a running one may be
            // a setup at work, and a name of another form is the user's.
            const std::optional<PartFileName> part = ParsePartFileName(entry.name);
            if (part && written.count(part->target) != 0 && !plat::IsProcessRunning(part->pid))
                installFolder.DeleteFile(folder.empty() ? entry.name : folder + "/" + entry.name);
        }
    }
}
