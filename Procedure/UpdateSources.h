#pragma once
// The update sources of "launcher.ini": for each procedure a section with a primary and two backup
// base URLs, and the built-in defaults used when a key is missing or empty. The host names of the
// two built-in servers are build settings (telemetry/BuildSettings.h: UpdatePrimaryHost and
// UpdateBackupHost). Reentrant; any thread.
#include <string>

// The launcher's settings file, in the current folder (the launcher folder).
inline constexpr const char* kLauncherSettingsPath = ".\\launcher.ini";

struct UpdateSource {
    const char* section;
    const char* keys[3];        // primary, backup 1, backup 2
    const char* serverSubPath;  // "PC" or "PC/EN", below "/TIDEWATCH" on either server
};

inline constexpr UpdateSource kInstallSource{
    "install", {"installUrl", "installback1Url", "installback2Url"}, "PC"};
inline constexpr UpdateSource kUpdateSource{
    "update", {"updateUrl", "updateback1Url", "updateback2Url"}, "PC"};
inline constexpr UpdateSource kRepairSource{
    "repaire", {"repaireUrl", "repaireback1Url", "repaireback2Url"}, "PC"};
inline constexpr UpdateSource kLauncherSource{
    "launcher", {"launcherUrl", "launcherback1Url", "launcherback2Url"}, "PC/EN"};

// "http://<primary host>/TIDEWATCH/<sub path>".
std::string BuiltInPrimaryBaseUrl(const UpdateSource& source);
// "http://<backup host>/TIDEWATCH" and the sub path joined by "%s/%s".
std::string BuiltInBackupBaseUrl(const UpdateSource& source);

// The value of the source's key `index` (0 primary, 1 and 2 the backups), read into a buffer of
// 260 characters (so cut to 259); the built-in default when it is missing or empty.
std::string ReadBaseUrl(const UpdateSource& source, int index, const char* settingsPath);
