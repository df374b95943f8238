#pragma once
// Where the installation is registered: the key name shared with the installer, kept in one
// process-wide text that the program's start-up sets before anything reads it.
#include <string>

// The uninstall entry's key name (38 characters with the braces).
inline constexpr wchar_t UNINSTALL_GUID[] = L"{5C0A9D21-7B44-4E18-A3F6-0D92E1B7C435}";
// The machine-hive folder of the system's program list, as the installer writes it.
inline constexpr wchar_t kUninstallKeyRoot[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// As the removal spells it when it deletes the entry; key paths compare without regard to case.
inline constexpr wchar_t kUninstallKeyFormat[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%ls";

// Set once at start-up, before any worker runs; read by the removal.
void SetUninstallKeyName(const std::wstring& name);
const std::wstring& GetUninstallKeyName();
