// Windows paths onto this file system: `\` becomes `/`, and each component that does not exist
// exactly is looked up without regard to letter case among the entries of its folder. A path with
// a drive letter maps to a place that cannot exist.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Text.h"

namespace plat {

namespace {
constexpr const char* kNoDrivesRoot = "/proc/velmora-no-drives/";

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// Letter case folded; a name that is not valid UTF-8 folds ASCII letters only, so that two
// different invalid names never compare equal.
std::string FoldName(const std::string& name) {
    if (WideToUtf8(Utf8ToWide(name)) != name)
        return ToLowerAscii(name);
    return ToLowerUtf8(name);
}

// The name of an entry of `folder` equal to `name` but for letter case; the first in byte order
// when several are, "" when none is.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return std::string();
    const std::string wanted = FoldName(name);
    std::string found;
    while (dirent* entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (FoldName(candidate) == wanted && (found.empty() || candidate < found))
            found = candidate;
    }
    closedir(dir);
    return found;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Shortcuts are desktop entries here: a ".lnk" name that does not exist as such names the
// ".desktop" file beside it (found like any other name), so the Windows file calls on shortcut
// names keep working.
std::string MapShortcutName(const std::string& path) {
    static const std::string kLink = ".lnk";
    if (path.size() <= kLink.size() ||
        !EqualsIgnoreCaseAscii(path.substr(path.size() - kLink.size()), kLink) || Exists(path))
        return path;
    const std::string entry = path.substr(0, path.size() - kLink.size()) + ".desktop";
    const size_t slash = entry.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
    if (Exists(entry))
        return entry;
    std::string actual = FindIgnoringCase(folder, entry.substr(folder.size()));
    return actual.empty() ? entry : folder + actual;
}
}  // namespace

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]);
}

std::string WithSlashSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ToNativePath(const std::string& windowsPath) {
    std::string path = WithSlashSeparators(windowsPath);
    if (HasDriveLetter(path)) {
        // Below a folder of /proc, where nothing can be made even by root: every call on it then
        // fails as "path not found" without touching the current folder.
        return kNoDrivesRoot + path;
    }
    if (path.empty() || path.size() >= PATH_MAX)
        return path;
    const bool absolute = path.front() == '/';
    const bool trailingSeparator = path.back() == '/' && path.size() > 1;

    std::string result = absolute ? "/" : "";
    bool matching = true;  // every component so far exists
    for (const std::string& part : SplitComponents(path)) {
        std::string next = result + part;
        if (matching && part != ".." && !Exists(next)) {
            std::string actual = FindIgnoringCase(result, part);
            if (actual.empty()) {
                matching = false;
            } else {
                next = result + actual;
            }
        }
        result = next + "/";
    }
    if (result.empty())
        return ".";
    if (!trailingSeparator && result.size() > 1)
        result.pop_back();
    return MapShortcutName(result);
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return path.substr(0, 1);
    return path.substr(0, slash);
}

}  // namespace plat
