#pragma once
// What the suite leaves on this machine, read from outside the programs: the install folder, the
// uninstall entry, the shortcuts, the programs that run from the installation. Each check returns
// "" when it holds and a short description of the difference otherwise. Thread-safe.
#include <string>
#include <vector>

namespace velmora::tools {

inline constexpr const wchar_t* kUninstallKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5C0A9D21-7B44-4E18-A3F6-0D92E1B7C435}";

// Every file below `expected` is below `actual` with the same bytes and, with `exact`, `actual`
// holds no other file (folders named in `ignore`, relative with '/', are left out of `actual`).
std::string CompareFolders(const std::string& expected, const std::string& actual, bool exact,
                           const std::vector<std::string>& ignore = {});

// The value of the uninstall entry, or "" when the entry or value is missing.
std::string UninstallValue(const std::string& name);
bool UninstallEntryExists();

// The three shortcut places setup writes: desktop, start menu and the install folder.
std::vector<std::string> ShortcutPaths(const std::string& installFolder);
// The shortcut exists and starts `launcherProgram` in its folder.
std::string CheckShortcut(const std::string& shortcutPath, const std::string& launcherProgram);

// A Windows-form path of the suite as a native one: backslashes become slashes.
std::string NativePath(const std::string& suitePath);

// Pids of running programs whose file lies below `folder`, named `name` when it is not empty.
std::vector<int> ProgramsRunningFrom(const std::string& folder, const std::string& name = "");

}  // namespace velmora::tools
