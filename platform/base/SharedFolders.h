#pragma once
// The folders that hold more than one program's files, which no installation may be and no
// removal may take: judged on an open folder by device and inode, whatever a path's spelling.
// Any thread.
#include <vector>

#include "platform/base/FolderTree.h"

namespace plat {

// "/", the entries directly below it, the home folder and its ancestors (as spelt and with links
// resolved), by device and inode as they are now; missing ones left out.
std::vector<FileIdentity> SharedFolderIdentities();

// True when the open folder is "/", an entry directly below it, the home folder or one of the
// home folder's ancestors (as spelt and with links resolved). A volume mounted at a folder of its
// own is none of them for that alone: it is judged by what it is.
bool IsSharedFolder(const FolderTree& folder);

}  // namespace plat
