#include "launcher/pages/InitCef.h"

#include "engine/core/Log.h"
#include "platform/base/Files.h"
#include "platform/ui/BrowserHost.h"

void InitCef() {
    std::string folder = plat::GetCurrentFolder();
    plat::BrowserSettings settings;
    settings.userAgent = "launcher";
    settings.cacheFolder = folder + "/cache";
    settings.extensionFolder = folder;
    if (!plat::StartBrowserHost(settings)) {
        WriteLog("InitCef: the browser did not start (no display); the pages stay empty");
    }
}
