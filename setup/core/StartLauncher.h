#pragma once
// Starts the installed launcher: the program file Launcher.exe of the launcher folder held open
// (the one written, as judged when it was opened), with that folder as working folder, never by a
// path looked up again; its command line is its recorded path in double quotes. It does not wait;
// false and the last error when the launcher could not be started. Any thread.
#include <string>

#include "platform/base/FolderTree.h"

[[nodiscard]] bool StartLauncher(plat::FolderTree& launcherFolder, const std::wstring& launcherPath);
// The command line used: the path in double quotes.
std::wstring LauncherCommandLine(const std::wstring& launcherPath);
