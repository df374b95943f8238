#pragma once
// Whether setup may install into the open install folder, judged from what it holds: the
// uninstaller later removes the whole folder, so it must hold nothing of the user's. Taken are a
// folder that is empty; one that holds an earlier installation of the suite, known by its
// launcher folder with the launcher's program in it, a plain file reached without links (the
// shape the uninstaller removes); and one that holds, at any depth, nothing but the files of the
// table and their part files, and folders (whatever is at the places of the table's files and
// folders: the copy meets it), as an install stopped part way leaves it. The caller holds the folder's lock.
// One thread at a time per folder.
#include <string>
#include <vector>

#include "platform/base/FolderTree.h"
#include "setup/core/InstallFileTable.h"

enum class FolderContents {
    kTaken,       // setup may install here
    kOtherFiles,  // something of another's is there
    kUnreadable,  // a folder below could not be listed (a volume mounted on it, no permission):
                  // the last error says why, `where` names it
};
FolderContents JudgeInstallFolderContents(plat::FolderTree& installFolder,
                                          const std::vector<InstallFileRecord>& records, std::string& where);
