#pragma once
// The uninstall entry: the machine-hive key that registers an installation with the program list
// and tells the uninstaller where it lies. Its 14 text values are written in a fixed order. The
// machine hive is this user's own store on this platform, so no elevation is needed. Any thread.
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "skin/InstallContract.h"

inline constexpr const wchar_t* kGameDisplayName = L"Velmora";
inline constexpr const wchar_t* kUninstallFileName = L"Uninstall.exe";
inline constexpr const wchar_t* kGameFolderOfLauncher = L"client";
inline constexpr const wchar_t* kGameFileName = L"Velmora.exe";

// kUninstallKeyPath, a backslash and UNINSTALL_GUID.
std::wstring UninstallEntryKeyPath();

using UninstallValue = std::pair<std::wstring, std::wstring>;  // name, text
// The 14 values for install folder F installed on `date`, in the order they are written.
std::vector<UninstallValue> UninstallValues(const std::wstring& installFolder, const plat::LocalTime& date);

// Sets one REG_SZ value in the machine hive, opening the key or creating it. False when the key
// path or name is empty, the key cannot be opened or made, or the value was not set.
bool WriteRegString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text);
// Writes the 14 values with today's date; a value that cannot be written is skipped. True.
bool WriteUninstallEntry(const std::wstring& installFolder);
