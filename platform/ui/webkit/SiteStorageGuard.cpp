#include "platform/ui/webkit/SiteStorageGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ui/webkit/SiteStorageShares.h"

namespace plat::webkit {
namespace {

// Often enough that a page writing Blobs as fast as the disk takes them stays well below twice the
// cap; a look reads only the folders' entries.
constexpr guint kCheckMilliseconds = 250;
// When the storage is over the cap but no site can be charged with it.
constexpr guint kRestMilliseconds = 5000;
// Temporary files written within this time may belong to a write on its way into a site's storage.
constexpr gint64 kFreshTemporaryMicroseconds = G_USEC_PER_SEC;
constexpr auto kSiteData = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES | WEBKIT_WEBSITE_DATA_LOCAL_STORAGE |
    WEBKIT_WEBSITE_DATA_DOM_CACHE | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS |
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_WEBSQL_DATABASES);

// Removes the regular files below `folder` last written before `before` (real time, microseconds).
void RemoveTemporaryFiles(const std::string& folder, gint64 before) {
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        struct stat status {};
        if (lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_mtim.tv_sec * G_USEC_PER_SEC + status.st_mtim.tv_nsec / 1000 < before) {
            ::unlink(entry->path().c_str());
        }
    }
}

// The sites that keep IndexedDB data as another site's frame: the browser holds a frame's databases
// in memory, and the Blobs in them in the temporary folder. The page above the frame is listed
// with IndexedDB data too, but holds none of it.
std::set<std::string> SitesHeldInMemory(GList* records, const SiteStorageUsage& usage,
                                        const std::vector<std::string>& names) {
    std::set<std::string> framed;
    for (const std::string& host : usage.framedHosts) {
        framed.insert(SiteOfHost(host, names));
    }
    std::set<std::string> heldInMemory;
    for (GList* item = records; item != nullptr; item = item->next) {
        auto* record = static_cast<WebKitWebsiteData*>(item->data);
        const std::string name = webkit_website_data_get_name(record);
        if ((webkit_website_data_get_types(record) & WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES) != 0 &&
            framed.count(name) != 0) {
            heldInMemory.insert(name);
        }
    }
    return heldInMemory;
}

struct Charges {
    std::vector<SiteBytes> sites;  // every site that holds data, even with nothing on disk
    uint64_t bytesOfNoSite = 0;    // what no site can be charged with
};

// What each site holds, and when it last wrote: its files on disk, and for the sites that keep
// their databases in memory, the temporary files, which nothing tells apart: shared among them.
Charges Charge(const SiteStorageUsage& usage, const std::vector<std::string>& names,
               const std::set<std::string>& heldInMemory) {
    std::map<std::string, SiteBytes> ofSite;
    for (const std::string& name : names) {
        ofSite[name].site = name;
    }
    Charges charges;
    charges.bytesOfNoSite = usage.bytesOfNoHost;
    for (const auto& [host, bytes] : usage.bytesOfHost) {
        const std::string site = SiteOfHost(host, names);
        if (site.empty()) {
            charges.bytesOfNoSite += bytes;
            continue;
        }
        ofSite[site].bytes += bytes;
        ofSite[site].lastUsed = std::max(ofSite[site].lastUsed, usage.lastWriteOfHost.at(host));
    }
    for (auto& [site, charged] : ofSite) {
        if (heldInMemory.count(site) != 0) {
            charged.bytes += usage.temporaryBytes / heldInMemory.size();
            charged.lastUsed = std::max(charged.lastUsed, usage.lastTemporaryWrite);
        }
        charges.sites.push_back(charged);
    }
    return charges;
}

struct Removal {
    SiteStorageGuard* guard;
    bool heldInMemory;
    gint64 requested;
};

}  // namespace

SiteStorageGuard::SiteStorageGuard(WebKitWebsiteDataManager* manager, std::string dataFolder,
                                   std::string tempFolder, std::string ownHost, uint64_t capBytes,
                                   std::function<void(const std::string&)> log,
                                   std::function<void(uint64_t)> looked)
    : manager_(WEBKIT_WEBSITE_DATA_MANAGER(g_object_ref(manager))),
      dataFolder_(std::move(dataFolder)),
      tempFolder_(std::move(tempFolder)),
      ownHost_(std::move(ownHost)),
      capBytes_(capBytes),
      log_(std::move(log)),
      looked_(std::move(looked)) {
    g_timeout_add(
        kCheckMilliseconds,
        +[](gpointer guard) -> gboolean {
            static_cast<SiteStorageGuard*>(guard)->Check();
            return G_SOURCE_CONTINUE;
        },
        this);
}

void SiteStorageGuard::Check() {
    if (busy_) {
        return;
    }
    const uint64_t stored = MeasureSiteStorage(dataFolder_, tempFolder_).Total();
    if (looked_) {
        looked_(stored);
    }
    if (stored <= capBytes_) {
        return;
    }
    busy_ = true;
    webkit_website_data_manager_fetch(
        manager_, kSiteData, nullptr,
        +[](GObject* manager, GAsyncResult* result, gpointer guard) {
            GList* records = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager),
                                                                      result, nullptr);
            static_cast<SiteStorageGuard*>(guard)->Judge(records);
            g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        },
        this);
}

void SiteStorageGuard::Judge(GList* records) {
    const gint64 requested = g_get_real_time();
    std::vector<std::string> names;
    for (GList* item = records; item != nullptr; item = item->next) {
        names.emplace_back(webkit_website_data_get_name(static_cast<WebKitWebsiteData*>(item->data)));
    }
    // Measured again: the sites' writes went on while the browser listed them.
    SiteStorageUsage usage = MeasureSiteStorage(dataFolder_, tempFolder_);
    const std::set<std::string> heldInMemory = SitesHeldInMemory(records, usage, names);
    if (heldInMemory.empty() && usage.temporaryBytes > 0) {
        // No site keeps its data in the temporary folder: what lies there was left by writes that
        // failed, or is on its way into a site's storage, where it is charged to its site once it
        // has arrived. What was left goes.
        RemoveTemporaryFiles(tempFolder_, requested - kFreshTemporaryMicroseconds);
        usage = MeasureSiteStorage(dataFolder_, tempFolder_);
    }
    const Charges charges = Charge(usage, names, heldInMemory);
    const std::string ownSite = SiteOfHost(ownHost_, names);
    std::vector<std::string> drop = SitesToDrop(charges.sites, ownSite, charges.bytesOfNoSite, capBytes_);
    // The Blobs of one go with those of all: the frames that keep them in memory go together (the
    // pages' own site only on its own account).
    if (std::any_of(drop.begin(), drop.end(),
                    [&](const std::string& site) { return heldInMemory.count(site); })) {
        for (const std::string& site : heldInMemory) {
            if (site != ownSite && std::find(drop.begin(), drop.end(), site) == drop.end()) {
                drop.push_back(site);
            }
        }
    }
    if (drop.empty()) {
        // Over the cap with nothing to drop: what no site holds waits for a later look.
        if (usage.Total() - usage.temporaryBytes > capBytes_) {
            RestAWhile();
        } else {
            busy_ = false;
        }
        return;
    }
    const std::vector<SiteBytes>& sites = charges.sites;

    GList* dropping = nullptr;
    bool droppingHeldInMemory = false;
    std::string what;
    for (GList* item = records; item != nullptr; item = item->next) {
        const std::string name = webkit_website_data_get_name(static_cast<WebKitWebsiteData*>(item->data));
        if (std::find(drop.begin(), drop.end(), name) != drop.end()) {
            dropping = g_list_prepend(dropping, item->data);
            droppingHeldInMemory = droppingHeldInMemory || heldInMemory.count(name) != 0;
        }
    }
    for (const SiteBytes& site : sites) {
        if (std::find(drop.begin(), drop.end(), site.site) != drop.end()) {
            what += (what.empty() ? "" : ", ") + site.site + " (" + std::to_string(site.bytes) + " bytes)";
        }
    }
    if (log_) {
        if (const uint32_t count = dropped_.Pass(static_cast<uint32_t>(g_get_monotonic_time() / 1000))) {
            log_("the pages' site storage held " + std::to_string(usage.Total()) + " bytes, more than its " +
                 std::to_string(capBytes_) + ": the data of " + what + " was dropped" +
                 LogThrottle::Times(count));
        }
    }
    webkit_website_data_manager_remove(
        manager_, kSiteData, dropping, nullptr,
        +[](GObject* manager, GAsyncResult* result, gpointer data) {
            webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
            std::unique_ptr<Removal> removal(static_cast<Removal*>(data));
            removal->guard->Dropped(removal->heldInMemory, removal->requested);
        },
        new Removal{this, droppingHeldInMemory, requested});
    g_list_free(dropping);
}

void SiteStorageGuard::Dropped(bool heldInMemory, gint64 requested) {
    // The browser forgets the Blobs of a dropped in-memory database but leaves their files.
    if (heldInMemory) {
        RemoveTemporaryFiles(tempFolder_, requested);
    }
    busy_ = false;
}

void SiteStorageGuard::RestAWhile() {
    g_timeout_add(
        kRestMilliseconds,
        +[](gpointer guard) -> gboolean {
            static_cast<SiteStorageGuard*>(guard)->busy_ = false;
            return G_SOURCE_REMOVE;
        },
        this);
}

}  // namespace plat::webkit
