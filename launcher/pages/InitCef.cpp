#include "launcher/pages/InitCef.h"

#include "engine/core/Log.h"
#include "platform/base/Files.h"
#include "platform/ui/BrowserHost.h"

void InitCef() {
    std::string folder = plat::GetCurrentFolder();
    plat::BrowserSettings settings;
    settings.userAgent = "launcher";
    settings.cacheFolder = folder + "/cache";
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
