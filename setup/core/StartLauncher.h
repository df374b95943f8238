#pragma once
// Starts the installed launcher: its quoted path as the whole command line, its folder as working
// folder, without waiting. A failed start is not reported. Any thread.
#include <string>

void StartLauncher(const std::wstring& launcherPath);
// The command line used: the path in double quotes.
std::wstring LauncherCommandLine(const std::wstring& launcherPath);
