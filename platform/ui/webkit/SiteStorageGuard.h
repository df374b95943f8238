#pragma once
// Internal to the WebKit module: the pages' site storage (IndexedDB, local storage, caches) kept
// within its cap. WebKit refuses a site's write past its quota, but it counts a Blob held in
// IndexedDB by its name alone, so Blobs can pass any quota: every two seconds the guard adds up
// what the site storage folders hold and, past the cap, drops the sites' stored data (the data of
// pages that stay within the cap is never touched). GTK thread only; lives as long as the process.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/LogBurst.h"

namespace plat::webkit {

class SiteStorageGuard {
public:
    // Starts watching the storage below `dataFolder` (the data manager's base data folder).
    SiteStorageGuard(WebKitWebsiteDataManager* manager, std::string dataFolder, uint64_t capBytes,
                     std::function<void(const std::string&)> log);
    SiteStorageGuard(const SiteStorageGuard&) = delete;
    SiteStorageGuard& operator=(const SiteStorageGuard&) = delete;

    // The bytes of the files of the site storage folders below `dataFolder`.
    static uint64_t StoredBytes(const std::string& dataFolder);

private:
    void Check();

    WebKitWebsiteDataManager* const manager_;
    const std::string dataFolder_;
    const uint64_t capBytes_;
    const std::function<void(const std::string&)> log_;
    bool clearing_ = false;
    LogBurst cleared_;
};

}  // namespace plat::webkit
