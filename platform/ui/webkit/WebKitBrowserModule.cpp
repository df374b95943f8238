// The module's entry: the process's one web context, made on the GTK thread.
#include "platform/ui/webkit/WebKitBrowserModule.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/ui/webkit/BridgeFolder.h"
#include "platform/ui/webkit/CookieKeeper.h"
#include "platform/ui/webkit/CookieStore.h"
#include "platform/ui/webkit/SiteStorageGuard.h"
#include "platform/ui/webkit/WebKitBrowserBackend.h"

namespace {

// All the pages' site storage together (IndexedDB, local storage, caches, the browser's temporary
// files), as files on disk.
constexpr uint64_t kSiteStorageBytes = 50 * 1024 * 1024;
// What WebKit's quotas allow. They count the records a page stores, and the database files hold
// more than that (a 48 MB store took 54 MB): quotas at the whole cap let a page that WebKit let
// through fill the files past it, and the guard then dropped all of its data, or broke the page's
// write in the middle. Four fifths keep a page's files below the cap.
constexpr uint64_t kCountedStorageBytes = kSiteStorageBytes / 5 * 4;
constexpr double kGigabyte = 1024.0 * 1024 * 1024;

// WebKit takes its storage quotas as parts of the volume that holds the data, counted in whole
// gigabytes: the part that makes the cap; -1 (WebKit's own) when the volume is unknown.
double SiteStorageRatio(const std::string& folder) {
    std::string existing = folder;
    struct statvfs volume {};
    while (statvfs(existing.c_str(), &volume) != 0) {
        const size_t slash = existing.find_last_of('/');
        if (slash == std::string::npos || slash == 0) {
            return -1;
        }
        existing.resize(slash);
    }
    const double bytes = static_cast<double>(volume.f_blocks) * static_cast<double>(volume.f_frsize);
    const double counted = std::max(1.0, std::ceil(bytes / kGigabyte)) * kGigabyte;
    return static_cast<double>(kCountedStorageBytes) / counted;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) plat::BrowserBackend* VelmoraNewWebKitBackend(
    const plat::BrowserSettings& settings, const std::string& tempFolder,
    const plat::webkit::SandboxCheck& sandbox) {
    static_assert(std::is_same_v<decltype(&VelmoraNewWebKitBackend), plat::webkit::NewBackendFunction>);
    // One site may fill the whole cap (a write beyond it fails); beyond it in all, WebKit drops the
    // sites used least recently.
    const double storageRatio = SiteStorageRatio(settings.cacheFolder);
    WebKitWebsiteDataManager* data = WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-cache-directory", settings.cacheFolder.c_str(),
                     "base-data-directory", settings.cacheFolder.c_str(), "origin-storage-ratio",
                     storageRatio, "total-storage-ratio", storageRatio, nullptr));
    // What WebKit does not count against the quotas is dropped after the fact.
    new plat::webkit::SiteStorageGuard(data, settings.cacheFolder, tempFolder, settings.pagesHost,
                                       kSiteStorageBytes, settings.log, settings.siteStorageLooked);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // Cookies are kept in memory unless told otherwise: a page's login must outlive the run. No
    // browser process has the store open yet (one launcher per folder): what a run left beyond the
    // limits goes now, the rest while the pages run.
    const std::string cookieFile = settings.cacheFolder + "/cookies.sqlite";
    plat::webkit::PreparedCookieStore store = plat::webkit::PrepareCookieStore(cookieFile, settings.log);
    WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context);
    if (store.usable) {
        webkit_cookie_manager_set_persistent_storage(cookies, cookieFile.c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    new plat::webkit::CookieKeeper(cookies, std::move(store.cookies), settings.log);
    // The pages come over plain HTTP: their web processes run in WebKit's sandbox where it can
    // start. WebKit shows them the extensions folder: one that holds the bridge module alone.
    webkit_web_context_set_sandbox_enabled(context, sandbox.usable ? TRUE : FALSE);
    if (!sandbox.usable && settings.log) {
        settings.log("the pages' web processes run without a sandbox: " + sandbox.reason);
    }
    if (!settings.bridgeModule.empty()) {
        std::string why;
        const std::string bridgeFolder = plat::webkit::MakeBridgeFolder(settings.bridgeModule, &why);
        if (!bridgeFolder.empty()) {
            webkit_web_context_set_web_extensions_directory(context, bridgeFolder.c_str());
        } else if (settings.log) {
            settings.log("the pages have no bridge: " + why);
        }
    }
    WebKitSettings* webSettings = webkit_settings_new();
    webkit_settings_set_user_agent(webSettings, settings.userAgent.c_str());
    auto* made = new plat::webkit::WebKitBrowserBackend(context, webSettings, settings.log);
    g_object_unref(webSettings);
    g_object_unref(context);
    return made;
}
