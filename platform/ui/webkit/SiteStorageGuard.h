#pragma once
// Internal to the WebKit module: the pages' site storage (IndexedDB, local storage, caches, and
// the browser's temporary files) kept within its cap, site by site. WebKit refuses a site's write
// past its quota, but it counts a Blob held in IndexedDB by its name alone, so Blobs can pass any
// quota, and a third-party frame's IndexedDB keeps its Blobs in the temporary folder. Four times a
// second the guard adds up what the storage holds on disk, by the site that wrote it (a frame's
// writes count for the frame's site, never the page's above it; SiteStorageUsage.h); past the cap
// it drops the data of other sites than the pages' own, least recently used first, until the rest
// fit, and the pages' own only when it alone passes the cap (SiteStorageShares.h). Temporary files
// that a dropped site held in memory are removed with it. GTK thread only; lives as long as the
// process.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/LogThrottle.h"
#include "platform/ui/webkit/SiteStorageUsage.h"

namespace plat::webkit {

class SiteStorageGuard {
public:
    // Starts watching the storage below `dataFolder` (the data manager's base data folder) and the
    // browser's `tempFolder` (may be empty: none). `ownHost` is the host of the pages' own
    // addresses. `looked`, when given, hears the bytes found at each look.
    SiteStorageGuard(WebKitWebsiteDataManager* manager, std::string dataFolder, std::string tempFolder,
                     std::string ownHost, uint64_t capBytes, std::function<void(const std::string&)> log,
                     std::function<void(uint64_t)> looked);
    SiteStorageGuard(const SiteStorageGuard&) = delete;
    SiteStorageGuard& operator=(const SiteStorageGuard&) = delete;

private:
    void Check();
    // Drops the sites over their share, once the browser has named the sites that hold data.
    void Judge(GList* records);
    void Dropped(bool heldInMemory, gint64 requested);
    void RestAWhile();

    WebKitWebsiteDataManager* const manager_;
    const std::string dataFolder_;
    const std::string tempFolder_;
    const std::string ownHost_;
    const uint64_t capBytes_;
    const std::function<void(const std::string&)> log_;
    const std::function<void(uint64_t)> looked_;
    bool busy_ = false;  // a look at the sites or a drop is on its way
    LogThrottle dropped_;
};

}  // namespace plat::webkit
