// The listed folder may be reached through a link; its entries are examined with
// fstatat(AT_SYMLINK_NOFOLLOW), so a link among them is reported, never followed.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/FileAttributesOf.h"
#include "platform/base/internal/FolderEntries.h"
#include "platform/base/internal/PathErrors.h"

namespace plat {

std::optional<std::vector<DirEntry>> ListDirectory(const std::string& folder) {
    std::string native = ToNativePath(folder);
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A missing or non-folder path is a missing folder to the caller.
        int err = errno;
        uint32_t code = detail::SetPathError(err, native);
        if (code == kErrorFileNotFound)
            SetLastError(kErrorPathNotFound);
        if (err == ENOTDIR)
            SetLastError(kErrorDirectory);
        return std::nullopt;
    }
    return detail::ReadFolderEntries(fd);
}

std::optional<std::vector<DirEntry>> detail::ReadFolderEntries(int fd) {
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        SetLastErrorFromErrno();
        close(fd);
        return std::nullopt;
    }
    std::vector<DirEntry> entries;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // vanished meanwhile
        DirEntry out;
        out.attributes = detail::AttributesOf(st, name);
        out.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
        out.name = std::move(name);
        entries.push_back(std::move(out));
    }
    closedir(dir);
    return entries;
}

}  // namespace plat
