#pragma once
// Internal to the WebKit module: what the pages' site storage takes on disk, by the host of the
// origin that stored it. WebKit keeps a site's IndexedDB databases in "databases/indexeddb/v1/
// <scheme>_<host>_<port>", its local storage in "localstorage/<scheme>_<host>_<port>.localstorage",
// and its other storage (caches, file systems) below a folder of "storage" or "CacheStorage" that
// holds an "origin" file naming the origin. The browser's temporary files (a third-party frame's
// IndexedDB keeps its Blobs there, and a write that failed leaves its Blobs behind) count apart. A
// file with several names counts once; links are not followed. A host's last write is the newest
// modification time of its files. Reentrant; reads the disk.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace plat::webkit {

struct SiteStorageUsage {
    std::map<std::string, uint64_t> bytesOfHost;
    uint64_t bytesOfNoHost = 0;   // in the storage folders, claimed by no origin
    uint64_t temporaryBytes = 0;  // the browser's temporary files
    // Hosts that stored data as a frame of another host's page (a folder of "storage" names both).
    std::set<std::string> framedHosts;
    // The newest modification times of a host's files and of the temporary files, in microseconds
    // of real time.
    std::map<std::string, int64_t> lastWriteOfHost;
    int64_t lastTemporaryWrite = 0;

    uint64_t Total() const;
};

// The usage below `dataFolder` (the data manager's base data folder) and in `tempFolder` (the
// browser's temporary folder).
SiteStorageUsage MeasureSiteStorage(const std::string& dataFolder, const std::string& tempFolder);

// The host of the origin a site storage folder's "origin" file names (the frame's own origin, not
// the page's above it; `topHost`, when given, is set to the page's); nullopt when the bytes are
// not such a file.
std::optional<std::string> HostOfOriginFile(const std::string& bytes, std::string* topHost = nullptr);

// The host of an origin's folder or file name "<scheme>_<host>_<port>[.suffix]"; nullopt when the
// name is not of that form.
std::optional<std::string> HostOfOriginName(const std::string& name);

}  // namespace plat::webkit
