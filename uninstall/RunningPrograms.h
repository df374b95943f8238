#pragma once
// Whether any part of the installation is running: the launcher, its working copy or the game.
// Any thread; each call reads the process list afresh.
#include <string>

#include "uninstall/UninstallEntry.h"

// A program path as the running check compares it: native separators, lower case, and without
// the file name's extension (a '.' in a folder name is not an extension).
std::string ComparableProgramPath(const std::string& path);

// True when a running process's program file is `path`, letter case and extension ignored; links
// among the path's folders are resolved first, as the system reports running programs by their
// real paths.
bool IsProcessRunning(const std::wstring& path);

// The launcher (its program file, or its working copy Launch.bin beside it) or else the game.
bool IsInstallationRunning(const UninstallEntry& entry);
