#pragma once
// The check that stands between a registry value and a recursive delete: the install folder is
// removed only when the entry plainly describes an installation of this suite. Any thread.
#include <string>

#include "uninstall/UninstallEntry.h"

// The install folder in native form when the entry passes; empty when it does not:
// - InstallLocation is absolute, free of "." and ".." steps, and neither the file-system root,
//   a folder directly below it (/usr, /home, ...), the home folder nor one of its ancestors;
// - LinkName and LauncherRun are plain file names;
// - LauncherPath lies inside the install folder and holds the launcher program LauncherRun.
std::string PlainInstallFolder(const UninstallEntry& entry);
