// A program of the tree started from the folder that holds it, as held open: the child changes to
// that folder by its descriptor and runs the program by its name there, so no path is looked up
// again from the top.
#include <sys/stat.h>

#include "platform/base/FolderTree.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/ProcessState.h"

namespace plat {

bool FolderTree::StartDetachedProgram(const std::string& path, const std::string& commandLine) {
    std::string leaf;
    struct stat st {};
    const int folder = OpenEntry(path, leaf, st);
    if (folder < 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    detail::ChildStreams streams;
    streams.newSession = true;
    streams.folderHandle = folder;
    streams.programName = leaf;
    return detail::Spawn(commandLine, std::string(), streams) != nullptr;
}

}  // namespace plat
