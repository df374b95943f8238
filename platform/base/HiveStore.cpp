#include "platform/base/internal/HiveStore.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/base/internal/UserFolders.h"

namespace plat::detail {

namespace {
constexpr int kBusyTimeoutMilliseconds = 15000;
constexpr size_t kMostIdleConnections = 8;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys(path TEXT PRIMARY KEY, parent TEXT NOT NULL, name TEXT NOT NULL)"
    " WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS vals(key TEXT NOT NULL, lname TEXT NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, lname)) WITHOUT ROWID;";

struct Connection {
    sqlite3* db = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    bool readOnly = false;  // a hive this process may not write: never pooled, so that a write
                            // that may succeed later always opens the file anew
};

// Open's answer for a hive file that does not exist (an SQLite code no open returns).
constexpr int kNoHiveFile = SQLITE_NOTFOUND;

// Idle connections by database path; closed at exit so that nothing is left half-written.
struct IdleConnections : std::multimap<std::string, Connection> {
    ~IdleConnections() {
        for (auto& entry : *this)
            sqlite3_close_v2(entry.second.db);
    }
};
std::mutex g_poolMutex;
IdleConnections g_idle;

bool SameFile(const std::string& path, const Connection& connection) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && st.st_dev == connection.device && st.st_ino == connection.inode;
}

// Makes every missing folder of the path with the given mode.
bool MakeFolders(const std::string& folder, mode_t mode) {
    if (folder.empty())
        return true;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash), mode))
        return false;
    return mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

// The setup statements take locks that another process opening the same new file may hold for a
// moment; they are retried rather than failed.
int ExecuteWithRetry(sqlite3* db, const char* sql) {
    int result = SQLITE_OK;
    for (int attempt = 0; attempt < 300; ++attempt) {
        result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return result;
}

// An open connection with the schema in place; the result code on failure.
int Open(const std::string& path, bool create, Connection& out) {
    {
        std::lock_guard<std::mutex> lock(g_poolMutex);
        auto range = g_idle.equal_range(path);
        for (auto it = range.first; it != range.second;) {
            if (SameFile(path, it->second)) {
                out = it->second;
                g_idle.erase(it);
                return SQLITE_OK;
            }
            sqlite3_close_v2(it->second.db);  // the file was replaced or removed meanwhile
            it = g_idle.erase(it);
        }
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (!create)
            return errno == ENOENT ? kNoHiveFile : SQLITE_CANTOPEN;
        size_t slash = path.find_last_of('/');
        // The user's hive stays private; the machine's is read by every user.
        const mode_t mode = path == HivePath(Hive::LocalMachine) ? 0755 : 0700;
        if (slash != std::string::npos && !MakeFolders(path.substr(0, slash), mode))
            return SQLITE_CANTOPEN;
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
        result = ExecuteWithRetry(db, "PRAGMA journal_mode=WAL");
    }
    if (result == SQLITE_OK)
        result = ExecuteWithRetry(db, kSchema);
    if (result == SQLITE_OK && stat(path.c_str(), &st) != 0)
        result = SQLITE_CANTOPEN;
    if (result != SQLITE_OK) {
        sqlite3_close_v2(db);
        return result;
    }
    out = Connection{db, st.st_dev, st.st_ino};
    return SQLITE_OK;
}

// The URI of a file path: the characters a URI gives a meaning of its own are escaped.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

// A hive that cannot be opened for writing (its folder or its file read-only to this user), opened
// to be read. A database in WAL mode is read through its shared-memory file, which a folder that
// cannot be written cannot hold unless a writer left one there; without one, and without a log of
// changes that the file itself lacks, the file alone holds the whole hive and is read as it stands.
int OpenToRead(const std::string& path, Connection& out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return SQLITE_CANTOPEN;
    const auto tryOpen = [&](const char* query) {
        sqlite3* db = nullptr;
        int result = sqlite3_open_v2(FileUri(path, query).c_str(), &db,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (result == SQLITE_OK) {
            sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
            result = sqlite3_exec(db, "SELECT 1 FROM keys LIMIT 1", nullptr, nullptr, nullptr);
        }
        if (result != SQLITE_OK) {
            sqlite3_close_v2(db);
            return result;
        }
        out = Connection{db, st.st_dev, st.st_ino, true};
        return SQLITE_OK;
    };
    const int result = tryOpen("mode=ro");
    struct stat log {};
    const int primary = result & 0xFF;
    if ((primary != SQLITE_READONLY && primary != SQLITE_CANTOPEN) ||
        stat((path + "-wal").c_str(), &log) == 0)
        return result;
    return tryOpen("immutable=1");
}

void Release(const std::string& path, const Connection& connection) {
    if (connection.readOnly) {
        sqlite3_close_v2(connection.db);
        return;
    }
    std::lock_guard<std::mutex> lock(g_poolMutex);
    if (g_idle.size() >= kMostIdleConnections) {
        sqlite3_close_v2(g_idle.begin()->second.db);
        g_idle.erase(g_idle.begin());
    }
    g_idle.emplace(path, connection);
}

}  // namespace

std::string HivePath(Hive hive) {
    if (hive == Hive::LocalMachine) {
        // The suite installs per user without elevation, so the machine's store is the user's
        // own unless a shared folder is named.
        std::string folder = AbsoluteFromEnvironment("VELMORA_MACHINE_DIR");
        if (folder.empty())
            folder = XdgFolder("XDG_DATA_HOME", ".local/share") + "/velmora";
        return folder + "/registry.db";
    }
    return XdgFolder("XDG_CONFIG_HOME", ".config") + "/velmora/registry.db";
}

int32_t ErrorFromSqlite(int result) {
    switch (result & 0xFF) {
        case SQLITE_OK:
        case SQLITE_DONE:
        case SQLITE_ROW:
            return kErrorSuccess;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return kErrorBadDatabase;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return kErrorAccessDenied;
        case SQLITE_FULL:
            return kErrorDiskFull;
        case SQLITE_NOMEM:
            return kErrorNotEnoughMemory;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return kErrorSharingViolation;
        case SQLITE_IOERR:
            return kErrorWriteFault;
        default:
            return kErrorBadDatabase;
    }
}

int32_t RunInHive(const std::string& databasePath, HiveAccess access,
                  const std::function<int32_t(sqlite3*)>& work) {
    const bool create = access == HiveAccess::Create;
    const bool write = access != HiveAccess::Read;
    Connection connection;
    int opened = Open(databasePath, create, connection);
    if (opened == kNoHiveFile)
        return work(nullptr);
    // What cannot be written may still be read.
    if (opened != SQLITE_OK && access == HiveAccess::Read && ErrorFromSqlite(opened) == kErrorAccessDenied)
        opened = OpenToRead(databasePath, connection);
    if (opened != SQLITE_OK)
        return ErrorFromSqlite(opened);

    int32_t code = kErrorSuccess;
    int begun = sqlite3_exec(connection.db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
    if (begun != SQLITE_OK) {
        code = ErrorFromSqlite(begun);
    } else {
        code = work(connection.db);
        if (code == kErrorSuccess) {
            int committed = sqlite3_exec(connection.db, "COMMIT", nullptr, nullptr, nullptr);
            if (committed != SQLITE_OK)
                code = ErrorFromSqlite(committed);
        }
        if (code != kErrorSuccess && !sqlite3_get_autocommit(connection.db)) {
            sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Release(databasePath, connection);
    return code;
}

Statement::Statement(sqlite3* db, const char* sql) {
    prepareResult_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::Bind(int index, const std::string& text) {
    if (statement_)
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, int64_t number) {
    if (statement_)
        sqlite3_bind_int64(statement_, index, number);
    return *this;
}

Statement& Statement::BindBlob(int index, const void* data, size_t size) {
    static const char kEmpty = 0;
    if (statement_)
        sqlite3_bind_blob64(statement_, index, size ? data : &kEmpty, size, SQLITE_TRANSIENT);
    return *this;
}

int Statement::Step() {
    return statement_ ? sqlite3_step(statement_) : prepareResult_;
}

std::string Statement::Text(int column) {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement_, column))
                : std::string();
}

int64_t Statement::Number(int column) {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::Blob(int column) {
    const void* data = sqlite3_column_blob(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

}  // namespace plat::detail
