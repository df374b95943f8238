#pragma once
// Folders of an install: the game folder inside the one the user chose, the default folder, the
// joins of folder and relative path in this platform's form, folder chains, and the check that a
// path below the install folder passes through no symbolic link. Any thread.
#include <string>

inline constexpr const wchar_t* kGameFolderName = L"Velmora";
inline constexpr const wchar_t* kLauncherFolderName = L"Launcher";
inline constexpr const wchar_t* kLauncherFileName = L"Launcher.exe";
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

// Creates the folder of `path` (the path itself, or with `cutFilePart` the folder it lies in) and
// its missing parents. False for a path of at most one character, or when the folder does not
// exist afterwards.
bool MakeFolderForPath(const std::wstring& path, bool cutFilePart);
// Creates each missing folder of the chain from the shortest prefix on; true when the last exists
// or was made.
bool CreateDirectoryChain(const std::wstring& folder);

// Why the installer may not use `installFolder`, as the user is told; "" when it may. Refused: a
// path holding `"` or `\` (a command line or a Windows path would split it), a relative one, one
// with "." or ".." steps, one that leads through a link or to a folder of another letter case, and
// every folder the uninstaller would refuse to remove: "/", a folder directly below it, the home
// folder or one of its ancestors (judged on the folder itself where it exists).
std::wstring InstallFolderProblem(const std::wstring& installFolder);

// True when a folder on the way from `installFolder` to the file `relativePath` (the install
// folder itself not counted) exists as a symbolic link: writing there would leave the folder.
bool LeadsThroughLink(const std::wstring& installFolder, const std::wstring& relativePath);
