#include "launcher/pages/InitCef.h"

#include "engine/core/Log.h"
#include "platform/base/Files.h"
#include "platform/ui/BrowserHost.h"
#include "telemetry/BuildSettings.h"

namespace {

// "https://host:port/path" gives "host".
std::string HostOfUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

void InitCef() {
    std::string folder = plat::GetCurrentFolder();
    plat::BrowserSettings settings;
    settings.userAgent = "launcher";
    settings.cacheFolder = folder + "/cache";
    settings.pagesHost = HostOfUrl(GetBuildSetting(BuildSetting::ActivityBaseUrl));
    settings.bridgeModule = folder + "/" + kBridgeModuleName;
    if (!plat::PathExists(settings.bridgeModule)) {
        WriteLog("InitCef: %s is missing: the pages have no bridge", kBridgeModuleName);
    }
    settings.moduleFile = folder + "/" + kBrowserModuleName;
    settings.failed = [](const std::string& reason) {
        WriteLog("InitCef: the browser did not start (%s); the pages stay empty", reason.c_str());
    };
    settings.log = [](const std::string& line) { WriteLog("page: %s", line.c_str()); };
    if (!plat::StartBrowserHost(settings)) {
        WriteLog("InitCef: the browser did not start (no display or no %s); the pages stay empty",
                 kBrowserModuleName);
    }
}
