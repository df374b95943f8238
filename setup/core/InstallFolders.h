#pragma once
// Folders of an install: the game folder inside the one the user chose, the default folder, the
// joins of folder and relative path in this platform's form, and the judgement of the folder the
// user chose. Any thread.
#include <string>

#include "skin/InstallContract.h"

inline constexpr const wchar_t* kGameFolderName = L"Velmora";
inline constexpr wchar_t kPathSeparator = L'/';

// `folder` and `name` joined by one separator; `\` in either becomes this platform's separator and
// doubled separators collapse ("/" and "Velmora" give "/Velmora", "/srv/g/" gives "/srv/g/Velmora").
std::wstring JoinInstallPath(const std::wstring& folder, const std::wstring& name);
// The install folder for a folder the user chose: the game folder inside it, doubled separators
// collapsed; a `\` of the chosen folder stays as it is, for the folder check to see.
std::wstring InstallFolderFor(const std::wstring& chosen);
// The folder shown before the user chooses one: the game folder in the user's home folder.
std::wstring DefaultInstallFolder();
// F/Launcher and F/Launcher/Launcher.exe of install folder F.
std::wstring LauncherFolderOf(const std::wstring& installFolder);
std::wstring LauncherPathOf(const std::wstring& installFolder);

// The judgement of an install folder the user chose: `problem`, as the user is told, when the
// installer may not use it (then `folder` is empty); else `folder`, where the install goes: the
// folder that holds it resolved to its real path (links above the installation are the system's
// layout or the user's own), followed by the installation's own name.
// Refused: a path holding `"` or `\` (a command line or a Windows path would split it), a
// relative one, one with "." or ".." steps, an installation folder that is a link or a file, a
// folder missing as written but present in another letter case, and every folder the uninstaller
// would refuse to remove: "/", a folder directly below it, the home folder or one of its ancestors
// (judged on the folder itself where it exists).
struct InstallFolderCheck {
    std::wstring problem;
    std::wstring folder;
};
InstallFolderCheck CheckInstallFolder(const std::wstring& installFolder);
// CheckInstallFolder's problem alone; "" when the folder may be used.
std::wstring InstallFolderProblem(const std::wstring& installFolder);
