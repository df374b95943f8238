/*
 * Adds up the sizes of the files in the storage folders and charges each file to a host, to no
 * host or to the temporary files. Measurer walks the folders and keeps the sums, while a function
 * passed to each walk finds the host: from the first name below the root for databases and local
 * storage, or from the nearest origin file for the other folders. One Measurer serves all walks of
 * a measurement, so a file with names in two folders is charged to the walk that meets it first.
 * Disk errors are not reported; they only leave files out of the sums.
 */
#include "platform/ui/webkit/SiteStorageUsage.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace plat::webkit {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOriginFile = "origin";
// An origin file holds two short origins; anything larger is not one.
constexpr uintmax_t kOriginFileMaxBytes = 4096;

// Reads WebKit's encoding of a string (length, a flag for 8-bit characters, the characters) and of
// an optional port; false when the bytes end first.
class OriginReader {
public:
    explicit OriginReader(const std::string& bytes) : bytes_(bytes) {}

    // The length counts characters, so a string that is not 8-bit takes two bytes for each. The
    // bytes 3 0 0 0, 1, "abc" read as "abc" on a little-endian machine. A null string ends after
    // its length, with no flag byte to read.
    bool String(std::string* text) {
        uint32_t length = 0;
        if (!Take(&length, sizeof length)) {
            return false;
        }
        if (length == UINT32_MAX) {  // a null string
            text->clear();
            return true;
        }
        uint8_t eightBit = 0;
        if (!Take(&eightBit, 1)) {
            return false;
        }
        const size_t size = eightBit != 0 ? length : size_t{length} * 2;
        if (bytes_.size() - at_ < size) {
            return false;
        }
        text->clear();
        for (size_t i = 0; i < size; i += eightBit != 0 ? 1 : 2) {
            // Host names are ASCII; a wide character outside it cannot match a site's name.
            const unsigned char low = static_cast<unsigned char>(bytes_[at_ + i]);
            const bool ascii = eightBit != 0 || bytes_[at_ + i + 1] == '\0';
            text->push_back(ascii ? static_cast<char>(low) : '?');
        }
        at_ += size;
        return true;
    }

    // One byte tells whether a port follows; only then are two more bytes taken. The number itself
    // is dropped, since usage is kept by host.
    bool Port() {
        uint8_t present = 0;
        uint16_t port = 0;
        return Take(&present, 1) && (present == 0 || Take(&port, sizeof port));
    }

    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    bool Take(void* out, size_t size) {
        // The subtraction cannot wrap: `at_` moves only after a check like this one, here and in
        // String, so it never passes the end.
        if (bytes_.size() - at_ < size) {
            return false;
        }
        bytes_.copy(static_cast<char*>(out), size, at_);
        at_ += size;
        return true;
    }

    // Not a copy: the string has to outlive the reader.
    const std::string& bytes_;
    size_t at_ = 0;
};

std::string ReadSmallFile(const fs::path& file) {
    std::error_code error;
    // Asks about the name itself, so a link is turned down even when it leads to a regular file.
    // When the size cannot be read, file_size returns the largest value, which fails the limit
    // too.
    if (!fs::is_regular_file(fs::symlink_status(file, error)) ||
        fs::file_size(file, error) > kOriginFileMaxBytes) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Measurer {
public:
    SiteStorageUsage& Usage() { return usage_; }

    // Every file below `root`, for the host that `hostOf` gives its path (nullopt: no host), or
    // for the temporary files.
    template <typename HostOf>
    void Walk(const fs::path& root, HostOf hostOf, bool temporary = false) {
        std::error_code error;
        // The error_code forms do not throw. A root that cannot be opened gives no files, and an
        // error on the way ends the walk with what was counted so far.
        for (auto entry = fs::recursive_directory_iterator(root, error);
             !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            struct stat status {};
            // The insert comes last, so only regular files enter the set. lstat also fails for a
            // file deleted during the walk, which is then just skipped.
            if (lstat(entry->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
                !counted_.insert({status.st_dev, status.st_ino}).second) {
                continue;
            }
            const auto bytes = static_cast<uint64_t>(status.st_size);
            // Microseconds: 2 s and 5000 ns give 2000005. The 64-bit factor keeps the product from
            // overflowing where time_t is narrower.
            const int64_t written = status.st_mtim.tv_sec * int64_t{1000000} + status.st_mtim.tv_nsec / 1000;
            if (temporary) {
                usage_.temporaryBytes += bytes;
                usage_.lastTemporaryWrite = std::max(usage_.lastTemporaryWrite, written);
            } else if (const std::optional<std::string> host = hostOf(entry->path())) {
                usage_.bytesOfHost[*host] += bytes;
                // A host's first file finds 0 here, so the maximum needs no special case.
                int64_t& last = usage_.lastWriteOfHost[*host];
                last = std::max(last, written);
            } else {
                usage_.bytesOfNoHost += bytes;
            }
        }
    }

private:
    SiteStorageUsage usage_;
    std::set<std::pair<dev_t, ino_t>> counted_;
};

// The host of the nearest folder above `file`, below `root`, that holds an origin file.
class OriginFolders {
public:
    OriginFolders(fs::path root, std::set<std::string>* framedHosts)
        : root_(std::move(root)), framedHosts_(framedHosts) {}

    // Climbs from the file's folder and stops before the root, whose own origin file is not asked.
    // For root/a/b/file it tries b, then a. Folders without a host are remembered too, so each
    // origin file is read at most once. The has_relative_path test ends the climb for a path that
    // is not below the root.
    std::optional<std::string> HostOf(const fs::path& file) {
        for (fs::path folder = file.parent_path(); folder != root_ && folder.has_relative_path();
             folder = folder.parent_path()) {
            auto known = hosts_.find(folder);
            if (known == hosts_.end()) {
                std::string topHost;
                known =
                    hosts_.emplace(folder, HostOfOriginFile(ReadSmallFile(folder / kOriginFile), &topHost))
                        .first;
                // Checked only when the folder is first read, which is enough because the hosts go
                // into a set.
                if (known->second && *known->second != topHost) {
                    framedHosts_->insert(*known->second);
                }
            }
            if (known->second) {
                return known->second;
            }
        }
        return std::nullopt;
    }

private:
    const fs::path root_;
    std::set<std::string>* const framedHosts_;
    std::map<fs::path, std::optional<std::string>> hosts_;
};

// The first name below `root` on the way to `file`.
std::string FirstName(const fs::path& root, const fs::path& file) {
    // Works on the text of the paths, without the disk. For a file directly in the root, the first
    // name is the file's own, as local storage needs.
    const fs::path relative = file.lexically_relative(root);
    return relative.empty() ? std::string() : relative.begin()->string();
}

}  // namespace

uint64_t SiteStorageUsage::Total() const {
    uint64_t total = bytesOfNoHost + temporaryBytes;
    for (const auto& [host, bytes] : bytesOfHost) {
        total += bytes;
    }
    return total;
}

std::optional<std::string> HostOfOriginFile(const std::string& bytes, std::string* topHost) {
    OriginReader reader(bytes);
    std::string scheme, pageHost, host;
    // The order is the page's scheme, host and port, then the frame's. Both schemes land in the
    // same variable because neither is used. Bytes left over make the whole file invalid, and
    // `topHost` is then left as it was.
    if (!reader.String(&scheme) || !reader.String(&pageHost) || !reader.Port() || !reader.String(&scheme) ||
        !reader.String(&host) || !reader.Port() || !reader.AtEnd() || host.empty()) {
        return std::nullopt;
    }
    if (topHost != nullptr) {
        *topHost = std::move(pageHost);
    }
    return host;
}

std::optional<std::string> HostOfOriginName(const std::string& name) {
    // The port and any suffix follow the last underscore.
    const size_t first = name.find('_');
    const size_t last = name.rfind('_');
    // "https_example.com_443" has its underscores at 5 and 17 and gives "example.com";
    // "http_my_host_0" gives "my_host". A single underscore, or nothing between the two, gives no
    // host.
    if (first == std::string::npos || last <= first + 1) {
        return std::nullopt;
    }
    return name.substr(first + 1, last - first - 1);
}

SiteStorageUsage MeasureSiteStorage(const std::string& dataFolder, const std::string& tempFolder) {
    const fs::path data(dataFolder);
    Measurer measurer;
    const fs::path databases = data / "databases" / "indexeddb" / "v1";
    measurer.Walk(databases,
                  [&](const fs::path& file) { return HostOfOriginName(FirstName(databases, file)); });
    const fs::path local = data / "localstorage";
    measurer.Walk(local, [&](const fs::path& file) { return HostOfOriginName(FirstName(local, file)); });
    for (const char* folder : {"storage", "CacheStorage"}) {
        // A fresh object for each root, since the climb stops at the root it was given. It writes
        // framed hosts straight into the measurer's result, so it must not be used after that
        // result is moved out.
        OriginFolders origins(data / folder, &measurer.Usage().framedHosts);
        measurer.Walk(data / folder, [&](const fs::path& file) { return origins.HostOf(file); });
    }
    // Last on purpose of the count: a file also linked from a storage folder has been charged
    // there already and is not added to the temporary bytes.
    measurer.Walk(
        tempFolder, [](const fs::path&) { return std::optional<std::string>(); }, true);
    // Usage() gives a reference to a member, so without the move the maps would be copied.
    return std::move(measurer.Usage());
}

}  // namespace plat::webkit
