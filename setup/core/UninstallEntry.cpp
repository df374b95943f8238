/*
 * Builds the name and text pairs that describe an installation and writes them under one key of
 * the machine hive. WriteUninstallEntry takes the key path and the list from their builders, then
 * hands each pair to WriteRegString, which opens the key anew for every value.
 */
#include "setup/core/UninstallEntry.h"

#include <cstdio>

#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "setup/core/InstallFolders.h"
#include "telemetry/BuildSettings.h"

namespace {

// The quotes keep a path with spaces together when the text is run as a command line.
std::wstring Quoted(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

// Numbers are not padded: year 2024, month 3, day 5 gives "2024-3-5".
std::wstring DateText(const plat::LocalTime& date) {
    wchar_t text[40] = {};
    std::swprintf(text, sizeof text / sizeof text[0], L"%d-%d-%d", date.year, date.month, date.day);
    return text;
}

}  // namespace

std::wstring UninstallEntryKeyPath() {
    return std::wstring(kUninstallKeyPath) + L"\\" + UNINSTALL_GUID;
}

std::vector<UninstallValue> UninstallValues(const std::wstring& installFolder, const plat::LocalTime& date) {
    const std::wstring launcherFolder = LauncherFolderOf(installFolder);
    const std::wstring launcher = LauncherPathOf(installFolder);
    return {
        {entry_value::kDisplayName, kGameDisplayName},
        {entry_value::kDisplayIcon, launcher},
        {entry_value::kDisplayVersion, L"1.0.0"},
        {entry_value::kInstallLocation, installFolder},
        {entry_value::kInstallDate, DateText(date)},
        {entry_value::kLinkName, kGameDisplayName},
        {entry_value::kPublisher, plat::Utf8ToWide(GetBuildSetting(BuildSetting::PublisherName))},
        {entry_value::kUninstallString, Quoted(JoinInstallPath(launcherFolder, kUninstallFileName))},
        {entry_value::kLauncherName, kGameDisplayName},
        {entry_value::kLauncherPath, launcherFolder},
        {entry_value::kLauncherRun, kLauncherFileName},
        {entry_value::kGamePath, kGameFolderOfLauncher},
        // " -repair" is not the launcher's repair switch ("-repaire"): Modify starts a plain run.
        {entry_value::kModifyPath, Quoted(launcher) + L" -repair"},
        {entry_value::kGameRun, kGameFileName},
    };
}

bool WriteRegString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text) {
    if (keyPath.empty() || valueName.empty()) {
        return false;
    }
    plat::RegKeyPtr key;
    // An existing key is used as it stands; creating one is tried only when opening fails or
    // yields no key. Both calls name the 32-bit view, so the value lands in the same place
    // whichever succeeds.
    if (plat::RegOpenKey(plat::Hive::LocalMachine, keyPath, plat::kKeyWow64_32Key, key) != 0 || !key) {
        if (plat::RegCreateKey(plat::Hive::LocalMachine, keyPath, plat::kKeyWow64_32Key, key) != 0 || !key) {
            return false;
        }
    }
    return key->SetString(valueName, text) == 0;
}

bool WriteUninstallEntry(const std::wstring& installFolder) {
    const std::wstring keyPath = UninstallEntryKeyPath();
    for (const UninstallValue& value : UninstallValues(installFolder, plat::GetLocalTime())) {
        WriteRegString(keyPath, value.first, value.second);
    }
    return true;
}
