#pragma once
// What the installer writes and the uninstaller relies on: the shape of an installation (the
// launcher's folder inside the install folder and the launcher's program in it), the uninstall
// entry's key and the names of its values. Constants only; any thread.

inline constexpr const wchar_t* kLauncherFolderName = L"Launcher";
inline constexpr const wchar_t* kLauncherFileName = L"Launcher.exe";

// The uninstall entry: a key named by the GUID below the key path, in the machine hive.
inline constexpr const wchar_t* UNINSTALL_GUID = L"{5C0A9D21-7B44-4E18-A3F6-0D92E1B7C435}";
inline constexpr const wchar_t* kUninstallKeyPath =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The names of the entry's text values.
namespace entry_value {
inline constexpr const wchar_t* kDisplayName = L"DisplayName";
inline constexpr const wchar_t* kDisplayIcon = L"DisplayIcon";
inline constexpr const wchar_t* kDisplayVersion = L"DisplayVersion";
inline constexpr const wchar_t* kInstallLocation = L"InstallLocation";
inline constexpr const wchar_t* kInstallDate = L"InstallDate";
inline constexpr const wchar_t* kLinkName = L"LinkName";
inline constexpr const wchar_t* kPublisher = L"Publisher";
inline constexpr const wchar_t* kUninstallString = L"UninstallString";
inline constexpr const wchar_t* kLauncherName = L"LauncherName";
inline constexpr const wchar_t* kLauncherPath = L"LauncherPath";
inline constexpr const wchar_t* kLauncherRun = L"LauncherRun";
inline constexpr const wchar_t* kGamePath = L"GamePath";
inline constexpr const wchar_t* kGameRun = L"GameRun";
inline constexpr const wchar_t* kModifyPath = L"ModifyPath";
}  // namespace entry_value
