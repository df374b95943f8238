#include "setup/core/UninstallEntry.h"

#include <cstdio>

#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "setup/core/InstallFolders.h"
#include "telemetry/BuildSettings.h"

namespace {

std::wstring Quoted(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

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
        {L"DisplayName", kGameDisplayName},
        {L"DisplayIcon", launcher},
        {L"DisplayVersion", L"1.0.0"},
        {L"InstallLocation", installFolder},
        {L"InstallDate", DateText(date)},
        {L"LinkName", kGameDisplayName},
        {L"Publisher", plat::Utf8ToWide(GetBuildSetting(BuildSetting::PublisherName))},
        {L"UninstallString", Quoted(JoinInstallPath(launcherFolder, kUninstallFileName))},
        {L"LauncherName", kGameDisplayName},
        {L"LauncherPath", launcherFolder},
        {L"LauncherRun", kLauncherFileName},
        {L"GamePath", kGameFolderOfLauncher},
        // " -repair" is not the launcher's repair switch ("-repaire"): Modify starts a plain run.
        {L"ModifyPath", Quoted(launcher) + L" -repair"},
        {L"GameRun", kGameFileName},
    };
}

bool WriteRegString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text) {
    if (keyPath.empty() || valueName.empty()) {
        return false;
    }
    plat::RegKeyPtr key;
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
