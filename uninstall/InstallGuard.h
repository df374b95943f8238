#pragma once
// The check that stands between a registry value and a recursive delete: the install folder is
// opened once, exactly as the entry spells it, and the removal works on that open folder only when
// the entry plainly describes an installation of this suite. Any thread.
#include <memory>

#include "platform/base/FolderTree.h"
#include "uninstall/UninstallEntry.h"

// The install folder, open, when the entry passes; nullptr when it does not:
// - InstallLocation is an absolute path without "." or ".." steps or drive letter, whose folders
//   exist exactly as written (no letter-case lookup), none of them a link;
// - the folder opened is none of the folders many things share: not "/", not a folder directly
//   below it, not the home folder nor one of the home folder's ancestors (judged by device and
//   inode, whatever the spelling; a volume mounted at the install folder passes as what it is);
// - it has the shape the installer writes: LauncherPath is the install folder followed by
//   "Launcher", LauncherRun is "Launcher.exe", and Launcher/Launcher.exe in the open folder is a
//   regular file (not a link);
// - LinkName is a plain file name.
std::unique_ptr<plat::FolderTree> OpenInstallFolder(const UninstallEntry& entry);
