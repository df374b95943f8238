#include "setup/core/InstallFolderContents.h"

#include <set>

#include "platform/base/Files.h"
#include "platform/base/Text.h"
#include "setup/core/ExtractResourceFile.h"
#include "skin/InstallContract.h"

namespace {

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// Whether `path` is a file of the table, a folder on the way to one (whatever is there: the copy
// meets it and says what it is) or the part file of one.
bool IsSetupFile(const std::string& path, const std::set<std::string>& written) {
    if (written.count(path) != 0)
        return true;
    const auto after = written.lower_bound(path + "/");
    if (after != written.end() && after->compare(0, path.size() + 1, path + "/") == 0)
        return true;
    const std::optional<PartFileName> part = ParsePartFileName(path);
    return part && written.count(part->target) != 0;
}

}  // namespace

FolderContents JudgeInstallFolderContents(plat::FolderTree& installFolder,
                                          const std::vector<InstallFileRecord>& records, std::string& where) {
    if (installFolder.IsPlainFile(plat::WideToUtf8(kLauncherFolderName) + "/" +
                                  plat::WideToUtf8(kLauncherFileName)))
        return FolderContents::kTaken;
    std::set<std::string> written;
    for (const InstallFileRecord& record : records) {
        std::vector<std::string> steps;  // the table's paths are checked: no "." or ".." steps
        plat::SplitPathComponents(plat::WithSlashSeparators(RecordPath(record)), steps);
        std::string path;
        for (const std::string& step : steps)
            path = Joined(path, step);
        written.insert(path);
    }
    // Folders still to look into; a deep tree costs no stack.
    std::vector<std::string> folders{""};
    while (!folders.empty()) {
        const std::string folder = folders.back();
        folders.pop_back();
        const auto entries = installFolder.List(folder);
        if (!entries) {
            where = folder;
            return FolderContents::kUnreadable;
        }
        for (const plat::DirEntry& entry : *entries) {
            const std::string path = Joined(folder, entry.name);
            if ((entry.attributes & plat::kAttributeDirectory) != 0)
                folders.push_back(path);
            else if (!IsSetupFile(path, written))
                return FolderContents::kOtherFiles;
        }
    }
    return FolderContents::kTaken;
}
