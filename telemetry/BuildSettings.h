#pragma once
// Settings of the build whose values the suite chooses: the update servers' host names, the
// telemetry service and its key, the legal pages, the publisher and the launcher's page targets.
// Each has a compiled-in default. A process may override any of them: at first use the values
// under kBuildSettingsKey in the machine hive (REG_SZ, named as BuildSettingName gives) replace
// the defaults, and SetBuildSetting replaces a value for the rest of the process (tests).
// Thread-safe. BiAppKey is a secret: nothing here logs a value, and callers must not either.
#include <cstdint>
#include <string>

enum class BuildSetting {
    UpdatePrimaryHost,   // host (and optional port) of the primary update server
    UpdateBackupHost,    // host of the backup update server
    BiBaseUrl,           // telemetry service: scheme and host, no trailing slash
    BiAppKey,            // telemetry application key (secret)
    BiConnectTimeoutMs,  // connect time-out of one telemetry post, milliseconds
    BiTotalTimeoutMs,    // time-out of one whole telemetry post, milliseconds
    LegalPagesBaseUrl,   // scheme and host of the maker's web site (agreement, privacy)
    PublisherName,       // the uninstall entry's publisher
    ActivityBaseUrl,     // scheme and host of the launcher's banner and news pages
    FacebookUrl,         // the launcher's link buttons
    StoreUrl,
    YouTubeUrl,
    TikTokUrl,
    XUrl,
    RedditUrl,
    DiscordUrl,
    Count
};

// Machine-hive key of the overrides.
inline constexpr const wchar_t* kBuildSettingsKey = L"SOFTWARE\\Norvane\\Velmora\\BuildSettings";

// The setting's name, e.g. "BiBaseUrl"; also its value name under kBuildSettingsKey.
const char* BuildSettingName(BuildSetting setting);
// The current value.
std::string GetBuildSetting(BuildSetting setting);
// The current value read as a decimal number; the compiled-in default when it is not one.
uint32_t GetBuildSettingNumber(BuildSetting setting);
// Replaces the value for this process.
void SetBuildSetting(BuildSetting setting, const std::string& value);
// Forgets every replacement; the next use reads the defaults and the machine hive again.
void ResetBuildSettings();
// Writes an override into the machine hive for every process started afterwards (tests, demo).
[[nodiscard]] bool SaveBuildSettingOverride(BuildSetting setting, const std::string& value);
