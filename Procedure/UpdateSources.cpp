/*
 * Resolves a base URL for one source: a value in the settings file wins, otherwise the address is
 * put together from a host in the build settings and the source's sub path.
 */
#include "Procedure/UpdateSources.h"

#include <cstdio>

#include "platform/base/Profile.h"
#include "telemetry/BuildSettings.h"

std::string BuiltInPrimaryBaseUrl(const UpdateSource& source) {
    return "http://" + GetBuildSetting(BuildSetting::UpdatePrimaryHost) + "/TIDEWATCH/" +
           source.serverSubPath;
}

std::string BuiltInBackupBaseUrl(const UpdateSource& source) {
    const std::string server = "http://" + GetBuildSetting(BuildSetting::UpdateBackupHost) + "/TIDEWATCH";
    char joined[520] = {};
    std::snprintf(joined, sizeof(joined), "%s/%s", server.c_str(), source.serverSubPath);
    return joined;
}

std::string ReadBaseUrl(const UpdateSource& source, int index, const char* settingsPath) {
    char buffer[260] = {};
    // The empty default makes a missing key look like an empty one, so one test of the first byte
    // covers both.
    plat::GetPrivateProfileString(source.section, source.keys[index], "", buffer, sizeof(buffer),
                                  settingsPath);
    if (buffer[0] != '\0') {
        return buffer;
    }
    // Both backups fall back to the same built-in server, so without settings index 1 and 2 give
    // equal URLs.
    return index == 0 ? BuiltInPrimaryBaseUrl(source) : BuiltInBackupBaseUrl(source);
}
