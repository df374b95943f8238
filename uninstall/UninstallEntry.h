#pragma once
// The installation as the installer registered it: the uninstall entry's values, read from the
// machine hive. Any thread; each read opens and closes the key.
#include <string>

#include "platform/base/Registry.h"

// The entry's text values, in the order the uninstaller reads them; a missing value is empty.
struct UninstallEntry {
    std::wstring DisplayName;
    std::wstring DisplayIcon;
    std::wstring DisplayVersion;
    std::wstring InstallLocation;
    std::wstring InstallDate;
    std::wstring LinkName;
    std::wstring Publisher;
    std::wstring UninstallString;
    std::wstring LauncherName;
    std::wstring LauncherPath;
    std::wstring LauncherRun;
    std::wstring GamePath;
    std::wstring GameRun;
    std::wstring ModifyPath;
};

// The value as text: REG_SZ and REG_EXPAND_SZ as stored, REG_MULTI_SZ up to its first
// terminator, REG_BINARY as upper-case hexadecimal pairs, REG_DWORD in signed decimal. The
// default for an empty key path or value name, a key that cannot be opened, a missing value, an
// unlisted type or an empty text.
std::wstring ReadRegValue(plat::Hive hive, const std::wstring& keyPath, const std::wstring& valueName,
                          const std::wstring& defaultValue);

// The machine hive's uninstall key named by GetUninstallKeyName(). `keyError`, when given, is set
// to the result of opening the key (0, 2 when there is none, another code when it cannot be read).
UninstallEntry ReadUninstallEntry(int32_t* keyError = nullptr);

// LauncherPath\LauncherRun, and InstallLocation\GamePath\GameRun.
std::wstring GetLauncherExePath(const UninstallEntry& entry);
std::wstring GetGameExePath(const UninstallEntry& entry);
