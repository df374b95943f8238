#pragma once
// Starts the installed launcher: the program file Launcher/Launcher.exe of the install folder the
// files were written through, with its own folder there as working folder, never by a path looked
// up again; its command line is its recorded path in double quotes. It does not wait; false and
// the last error when the launcher could not be started. Any thread.
#include <string>

#include "platform/base/FolderTree.h"

[[nodiscard]] bool StartLauncher(plat::FolderTree& written, const std::wstring& launcherPath);
// The command line used: the path in double quotes.
std::wstring LauncherCommandLine(const std::wstring& launcherPath);
