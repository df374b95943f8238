/*
 * Gathers the browser's settings from the current folder and the build settings, then starts the
 * browser host. Nothing is returned: a failure ends in the log and the caller goes on.
 */
#include "launcher/pages/InitCef.h"

#include "engine/core/Log.h"
#include "launcher/pages/PagesHost.h"
#include "platform/base/Files.h"
#include "platform/ui/BrowserHost.h"
#include "telemetry/BuildSettings.h"

void InitCef() {
    std::string folder = plat::GetCurrentFolder();
    plat::BrowserSettings settings;
    settings.userAgent = "launcher";
    settings.cacheFolder = folder + "/cache";
    settings.pagesHost = HostOfUrl(GetBuildSetting(BuildSetting::ActivityBaseUrl));
    settings.bridgeModule = folder + "/" + kBridgeModuleName;
    // A missing bridge is only logged; its path stays in the settings and the start goes on.
    if (!plat::PathExists(settings.bridgeModule)) {
        WriteLog("InitCef: %s is missing: the pages have no bridge", kBridgeModuleName);
    }
    settings.moduleFile = folder + "/" + kBrowserModuleName;
    // Captures nothing, so it can still be called after InitCef has returned.
    settings.failed = [](const std::string& reason) {
        WriteLog("InitCef: the browser did not start (%s); the pages stay empty", reason.c_str());
    };
    settings.log = [](const std::string& line) { WriteLog("page: %s", line.c_str()); };
    std::string why;
    if (!plat::StartBrowserHost(settings, &why)) {
        WriteLog("InitCef: the browser did not start (%s); the pages stay empty", why.c_str());
    }
}
