// The private temporary folder: "velmora-<uid>" below $TMPDIR (or /tmp), mode 0700 and owned by
// this user. One that is a link, someone else's, or open to others is never used; a fresh unique
// folder is made instead.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"

namespace plat {

namespace {
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0077) == 0;
}

std::mutex g_tmpdirMutex;
bool g_tmpdirMoved = false;
std::optional<std::string> g_userTmpdir;  // once the libraries' TMPDIR has been moved
}  // namespace

void MoveLibrariesTempFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_tmpdirMutex);
    if (!g_tmpdirMoved) {
        const char* user = getenv("TMPDIR");
        g_userTmpdir = user != nullptr ? std::optional<std::string>(user) : std::nullopt;
        g_tmpdirMoved = true;
    }
    setenv("TMPDIR", folder.c_str(), 1);
}

std::optional<std::string> UserTmpdir() {
    std::lock_guard<std::mutex> lock(g_tmpdirMutex);
    if (g_tmpdirMoved) {
        return g_userTmpdir;
    }
    const char* user = getenv("TMPDIR");
    return user != nullptr ? std::optional<std::string>(user) : std::nullopt;
}

std::string GetTempFolder() {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    const std::optional<std::string> base = UserTmpdir();
    std::string root = (base && base->front() == '/') ? *base : "/tmp";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string folder = root + "/velmora-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastErrorFromErrno();
        return std::string();
    }
    if (!IsPrivateFolder(folder)) {
        // One replacement per process and root, made once.
        static std::map<std::string, std::string> replacements;
        auto known = replacements.find(root);
        if (known != replacements.end() && IsPrivateFolder(known->second))
            return known->second + "/";
        std::string pattern = folder + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            SetLastErrorFromErrno();
            return std::string();
        }
        folder = pattern;
        replacements[root] = folder;
    }
    return folder + "/";
}

std::string GetModulePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n < 0) {
        SetLastErrorFromErrno();
        return std::string();
    }
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace plat
