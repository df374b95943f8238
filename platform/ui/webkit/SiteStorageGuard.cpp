#include "platform/ui/webkit/SiteStorageGuard.h"

#include <filesystem>
#include <system_error>

namespace plat::webkit {
namespace {

constexpr guint kCheckSeconds = 2;
// Where WebKit keeps the sites' storage below its base data folder.
constexpr const char* kStorageFolders[] = {"databases", "localstorage", "CacheStorage", "storage"};
constexpr auto kSiteData = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES | WEBKIT_WEBSITE_DATA_LOCAL_STORAGE |
    WEBKIT_WEBSITE_DATA_DOM_CACHE | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS |
    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_WEBSQL_DATABASES);

}  // namespace

SiteStorageGuard::SiteStorageGuard(WebKitWebsiteDataManager* manager, std::string dataFolder,
                                   uint64_t capBytes, std::function<void(const std::string&)> log)
    : manager_(WEBKIT_WEBSITE_DATA_MANAGER(g_object_ref(manager))),
      dataFolder_(std::move(dataFolder)),
      capBytes_(capBytes),
      log_(std::move(log)) {
    g_timeout_add_seconds(
        kCheckSeconds,
        +[](gpointer guard) -> gboolean {
            static_cast<SiteStorageGuard*>(guard)->Check();
            return G_SOURCE_CONTINUE;
        },
        this);
}

uint64_t SiteStorageGuard::StoredBytes(const std::string& dataFolder) {
    uint64_t bytes = 0;
    for (const char* folder : kStorageFolders) {
        std::error_code error;
        // Links are not followed: the folders are WebKit's own.
        for (auto entry = std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(dataFolder) / folder, error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            if (entry->is_regular_file(error) && !entry->is_symlink(error)) {
                bytes += entry->file_size(error);
            }
        }
    }
    return bytes;
}

void SiteStorageGuard::Check() {
    if (clearing_) {
        return;
    }
    const uint64_t stored = StoredBytes(dataFolder_);
    if (stored <= capBytes_) {
        return;
    }
    if (log_ && cleared_.First(static_cast<uint32_t>(g_get_monotonic_time() / 1000))) {
        log_("the pages' site storage held " + std::to_string(stored) + " bytes, more than its " +
             std::to_string(capBytes_) + ": it was dropped");
    }
    clearing_ = true;
    webkit_website_data_manager_clear(
        manager_, kSiteData, 0, nullptr,
        +[](GObject* manager, GAsyncResult* result, gpointer guard) {
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
            static_cast<SiteStorageGuard*>(guard)->clearing_ = false;
        },
        this);
}

}  // namespace plat::webkit
