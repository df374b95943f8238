/*
 * Makes sure the browser's cache folder is a real folder and gives the browser an emptied
 * temporary folder inside it. SettleCacheFolder comes first, since PrepareBrowserTempFolder opens
 * the cache folder and does not create it. Both work through an open folder descriptor and entry
 * names, so that their checks, removals and creations concern the same folder.
 */
#include "platform/ui/webkit/BrowserTempFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/internal/Descriptor.h"
#include "platform/base/internal/FolderEmptying.h"

namespace plat::webkit {
namespace {

using detail::Descriptor;
using detail::EmptyFolderAt;
using detail::KindOfEntry;
using detail::NamesIn;
using detail::OpenFolderAt;

constexpr const char* kTempName = "tmp";
constexpr const char* kStuckPrefix = "tmp-";  // the folders that took the place of a stuck "tmp"

}  // namespace

bool SettleCacheFolder(const std::string& cacheFolder, std::string* note) {
    const std::string name = FileNameOf(cacheFolder);
    const Descriptor parent(::open(FolderOf(cacheFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) {
        *note = cacheFolder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    // Whatever stands in the folder's place (a link, a file, a fifo, ...) goes: the browser needs
    // a folder there, and writes nothing through a link.
    struct stat status {};
    // The link itself is examined, not its target, so a link to a folder counts as something to
    // remove too.
    if (::fstatat(parent.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(status.st_mode)) {
        const std::string kind = KindOfEntry(status.st_mode);
        if (::unlinkat(parent.get(), name.c_str(), 0) != 0) {
            *note = cacheFolder + " is " + kind + " that cannot be removed: " + std::strerror(errno);
            return false;
        }
        *note = cacheFolder + " was " + kind + ": it was removed and a folder made in its place";
    }
    // EEXIST is the usual case, a folder from an earlier run; the open below confirms that it is
    // one.
    if (::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        *note = cacheFolder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    if (Descriptor(OpenFolderAt(parent.get(), name)).get() < 0) {
        *note = cacheFolder + " is not a folder: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string PrepareBrowserTempFolder(const std::string& cacheFolder, std::string* why) {
    const Descriptor cache(OpenFolderAt(AT_FDCWD, cacheFolder));
    std::string folder;
    if (cache.get() >= 0) {
        for (const std::string& name : NamesIn(cache.get())) {
            // Only names that begin with the prefix match, so "tmp" itself is left for the steps
            // below. A folder that still cannot be emptied stays for a later start.
            if (name.rfind(kStuckPrefix, 0) == 0 && EmptyFolderAt(cache.get(), name)) {
                ::unlinkat(cache.get(), name.c_str(), AT_REMOVEDIR);
            }
        }
        struct stat status {};
        if (::fstatat(cache.get(), kTempName, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(status.st_mode)) {
            ::unlinkat(cache.get(), kTempName, 0);
        }
        const bool made = ::mkdirat(cache.get(), kTempName, 0700) == 0;
        // errno is read only when mkdirat has failed; a folder just made needs no emptying.
        if (made || (errno == EEXIST && EmptyFolderAt(cache.get(), kTempName))) {
            folder = cacheFolder + "/" + kTempName;
            ::fchmodat(cache.get(), kTempName, 0700, 0);
        } else {
            // mkdtemp writes over the six X's in place, giving a name such as "tmp-a1B2c3". It
            // begins with kStuckPrefix, which is how the loop above finds it at the next start.
            std::string unique = cacheFolder + "/" + kStuckPrefix + "XXXXXX";
            if (::mkdtemp(unique.data()) != nullptr) {
                folder = unique;
            }
        }
    }
    if (folder.empty()) {
        *why = "no temporary folder can be made in " + cacheFolder + ": " + std::strerror(errno);
    }
    MoveLibrariesTempFolder(folder.empty() ? "/dev/null" : folder);
    return folder;
}

}  // namespace plat::webkit
