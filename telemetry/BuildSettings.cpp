/*
 * Keeps one string per setting in a process-wide table behind a mutex. The first call that needs a
 * value fills the table from the compiled-in defaults and lays the machine hive's values over
 * them. Later reads and replacements work on that table until a reset clears the loaded flag.
 * Numbers are not stored apart: they are parsed from the same strings at each request. Saving an
 * override writes to the registry alone, so a table that is already loaded shows it only after a
 * reset.
 */
#include "telemetry/BuildSettings.h"

#include <array>
#include <charconv>
#include <mutex>
#include <optional>

#include "platform/base/Registry.h"
#include "platform/base/Text.h"

namespace {

constexpr size_t kSettingCount = static_cast<size_t>(BuildSetting::Count);

struct SettingDefinition {
    BuildSetting setting;
    const char* name;
    const char* defaultValue;
};

// Hosts below the reserved ".example" domain stand for the services until a release names them.
constexpr std::array<SettingDefinition, kSettingCount> kDefinitions{{
    {BuildSetting::UpdatePrimaryHost, "UpdatePrimaryHost", "update.velmora.example"},
    {BuildSetting::UpdateBackupHost, "UpdateBackupHost", "update-backup.velmora.example"},
    {BuildSetting::BiBaseUrl, "BiBaseUrl", "http://bi.norvane.example"},
    {BuildSetting::BiAppKey, "BiAppKey", "9283746501928"},
    {BuildSetting::BiConnectTimeoutMs, "BiConnectTimeoutMs", "10000"},
    {BuildSetting::BiTotalTimeoutMs, "BiTotalTimeoutMs", "20000"},
    {BuildSetting::LegalPagesBaseUrl, "LegalPagesBaseUrl", "https://www.norvane.example"},
    {BuildSetting::PublisherName, "PublisherName", "Norvane"},
    {BuildSetting::ActivityBaseUrl, "ActivityBaseUrl", "https://activity.norvane.example"},
    {BuildSetting::FacebookUrl, "FacebookUrl", "https://www.facebook.com/velmora.example"},
    {BuildSetting::StoreUrl, "StoreUrl", "https://store.norvane.example/#/vl"},
    {BuildSetting::YouTubeUrl, "YouTubeUrl", "https://www.youtube.com/@velmora.example"},
    {BuildSetting::TikTokUrl, "TikTokUrl", "https://www.tiktok.com/@velmora.example"},
    {BuildSetting::XUrl, "XUrl", "https://x.com/velmora_example"},
    {BuildSetting::RedditUrl, "RedditUrl", "https://www.reddit.com/r/velmora_example"},
    {BuildSetting::DiscordUrl, "DiscordUrl", "https://discord.gg/velmora-example"},
}};

// Lookups index the table with the enum value and do not search it, so a swapped pair of rows
// would give one setting the other's name and default. A forgotten last row is caught too: it
// would be zero-filled, and its setting, 0, would not match index 15.
constexpr bool DefinitionsFollowTheEnum() {
    for (size_t i = 0; i < kSettingCount; ++i) {
        if (static_cast<size_t>(kDefinitions[i].setting) != i)
            return false;
    }
    return true;
}
static_assert(DefinitionsFollowTheEnum(), "one definition per setting, in the enum's order");

struct SettingsState {
    std::mutex lock;
    bool loaded = false;
    std::array<std::string, kSettingCount> values;
};

SettingsState& State() {
    static SettingsState* state = new SettingsState;  // outlives every thread that may still ask
    return *state;
}

size_t IndexOf(BuildSetting setting) {
    return static_cast<size_t>(setting);
}

std::optional<std::string> ReadMachineOverride(plat::RegKey& key, const char* name) {
    std::wstring value;
    // A failed read leaves the default standing, while a read that succeeds with empty text still
    // replaces it.
    if (key.GetString(plat::Utf8ToWide(name), value) != 0)
        return std::nullopt;
    return plat::WideToUtf8(value);
}

// Caller holds the lock.
void LoadIfNeeded(SettingsState& state) {
    if (state.loaded)
        return;
    // Defaults go in first, so a missing key or value needs no handling of its own. After a reset
    // this also overwrites what SetBuildSetting left behind.
    for (size_t i = 0; i < kSettingCount; ++i)
        state.values[i] = kDefinitions[i].defaultValue;
    plat::RegKeyPtr key;
    if (plat::RegOpenKey(plat::Hive::LocalMachine, kBuildSettingsKey, 0, key) == 0 && key) {
        for (size_t i = 0; i < kSettingCount; ++i) {
            if (auto value = ReadMachineOverride(*key, kDefinitions[i].name))
                state.values[i] = *value;
        }
    }
    // Set even when the key could not be opened, so the registry is tried once per load and not at
    // every call.
    state.loaded = true;
}

std::optional<uint32_t> ParseNumber(const std::string& text) {
    uint32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that is not a digit, so "10000ms" leaves `end` short
    // of the text's end and is refused. A sign, a leading blank or a number above 4294967295 is
    // refused as well.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

}  // namespace

const char* BuildSettingName(BuildSetting setting) {
    return kDefinitions.at(IndexOf(setting)).name;
}

std::string GetBuildSetting(BuildSetting setting) {
    SettingsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    LoadIfNeeded(state);
    return state.values.at(IndexOf(setting));
}

uint32_t GetBuildSettingNumber(BuildSetting setting) {
    // GetBuildSetting takes the lock itself and the mutex is not recursive, so this must not be
    // called with the lock held.
    if (auto number = ParseNumber(GetBuildSetting(setting)))
        return *number;
    // With "abc" as the override of BiConnectTimeoutMs the result is 10000; a setting whose
    // default is itself no number, such as PublisherName, gives 0.
    return ParseNumber(kDefinitions.at(IndexOf(setting)).defaultValue).value_or(0);
}

void SetBuildSetting(BuildSetting setting, const std::string& value) {
    SettingsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Loading must come before the assignment, or the next read would load the table and overwrite
    // the new value.
    LoadIfNeeded(state);
    state.values.at(IndexOf(setting)) = value;
}

void ResetBuildSettings() {
    SettingsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.loaded = false;
}

bool SaveBuildSettingOverride(BuildSetting setting, const std::string& value) {
    plat::RegKeyPtr key;
    if (plat::RegCreateKey(plat::Hive::LocalMachine, kBuildSettingsKey, 0, key) != 0 || !key)
        return false;
    return key->SetString(plat::Utf8ToWide(BuildSettingName(setting)), plat::Utf8ToWide(value)) == 0;
}
