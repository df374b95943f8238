#include "platform/ui/webkit/CookieStore.h"

#include <errno.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/internal/Descriptor.h"
#include "platform/base/internal/FolderEmptying.h"
#include "platform/ui/webkit/CookieLimits.h"

namespace plat::webkit {
namespace {

using detail::Descriptor;
using detail::KindOfEntry;
using detail::OpenFolderAt;
using detail::RemoveEntryAt;

// The browser's own table, as it would make it.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT, "
    "path TEXT, expiry INTEGER, lastAccessed INTEGER, isSecure INTEGER, isHttpOnly INTEGER, sameSite "
    "INTEGER)";
// The browser deletes a cookie by name and host: without the index each delete reads every row,
// and a flood of cookies kept its network process busy for minutes.
constexpr const char* kCreateIndex =
    "CREATE INDEX IF NOT EXISTS moz_cookies_name_host ON moz_cookies (name, host)";
constexpr const char* kDamagedSuffix = ".damaged";

// An open store, closed with the object.
class Store {
public:
    explicit Store(const std::string& file) {
        // A link put in the store's place since the check is refused, not followed.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            error_ = db_ != nullptr ? sqlite3_errmsg(db_) : "cannot be opened";
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~Store() { sqlite3_close(db_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    sqlite3* Db() const { return db_; }
    const std::string& Error() const { return error_; }

    bool Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) {
            return true;
        }
        error_ = message != nullptr ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }

    // The first column of the first row of `sql`; `fallback` when there is none.
    std::string Text(const char* sql, const std::string& fallback = {}) {
        sqlite3_stmt* statement = nullptr;
        std::string text = fallback;
        const int prepared = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        if (prepared != SQLITE_OK) {
            error_ = sqlite3_errmsg(db_);
        } else if (const int step = sqlite3_step(statement); step == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(statement, 0);
            text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        } else if (step != SQLITE_DONE) {
            error_ = sqlite3_errmsg(db_);
        }
        sqlite3_finalize(statement);
        return text;
    }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

// Whether SQLite can read the whole store as a database; why not, when it cannot.
bool Readable(Store& store, std::string* why) {
    if (store.Db() == nullptr) {
        *why = store.Error();
        return false;
    }
    const std::string check = store.Text("PRAGMA quick_check", "no answer");
    if (check != "ok") {
        *why = store.Error().empty() ? check : store.Error();
        return false;
    }
    return true;
}

// Whether SQLite can write the store (a read-only file, a folder where its journal cannot be made);
// the store is left as it was.
bool Writable(Store& store, std::string* why) {
    if (sqlite3_db_readonly(store.Db(), "main") == 1) {
        *why = "the file is read-only";
        return false;
    }
    if (!store.Exec("BEGIN IMMEDIATE") || !store.Exec("CREATE TABLE velmora_write_check (x)")) {
        *why = store.Error();
        store.Exec("ROLLBACK");
        return false;
    }
    store.Exec("ROLLBACK");
    return true;
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// What may stand at a place of the store's own: a regular file, or a folder that the damaged
// store's path moves aside with what it holds.
bool MayStandAtTheStore(mode_t mode) {
    return S_ISREG(mode) || S_ISDIR(mode);
}

// Only a regular file may stand where SQLite keeps its journal or its log: a fifo there makes its
// open wait forever, and a folder makes a good store look unreadable.
bool MayStandBeside(mode_t mode) {
    return S_ISREG(mode);
}

// Removes what stands at `file` unless `mayStand` lets it (a link as a link, its target left as
// it is; a folder with what it holds, entering no link or mount), with one line to `say`; false,
// with `why`, when it stays there.
bool ClearPlace(const std::string& file, bool (*mayStand)(mode_t),
                const std::function<void(const std::string&)>& say, std::string* why) {
    struct stat status {};
    if (lstat(file.c_str(), &status) != 0 || mayStand(status.st_mode)) {
        return true;
    }
    const std::string kind = KindOfEntry(status.st_mode);
    const Descriptor folder(OpenFolderAt(AT_FDCWD, FolderOf(file)));
    std::string removeWhy = "its folder cannot be opened";
    if (folder.get() < 0 || !RemoveEntryAt(folder.get(), FileNameOf(file), &removeWhy)) {
        *why = kind + " at " + file + " cannot be removed: " + removeWhy;
        return false;
    }
    say(file + " was " + kind + ": it was removed before the cookie store was opened");
    return true;
}

// Renames `from` to `to` unless something is there already; 0 or the error.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return errno;
    }
    // A file system that cannot promise it: one launcher per folder makes the check enough.
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The files SQLite keeps beside a store while it writes.
constexpr const char* kBesideSuffixes[] = {"-journal", "-wal", "-shm"};

// Moves the damaged store to the first free name of "<store>.damaged", "<store>.damaged.2", ...,
// so that an earlier damaged store stays as it was; the name, or empty with `why`.
std::string MoveAside(const std::string& storeFile, std::string* why) {
    constexpr int kNames = 100;
    int error = 0;
    for (int number = 1; number <= kNames; ++number) {
        std::string damaged = storeFile + kDamagedSuffix;
        if (number > 1) {
            damaged += "." + std::to_string(number);
        }
        error = MoveWithoutReplacing(storeFile, damaged);
        if (error == 0) {
            // What SQLite left beside it belongs to the damaged store: the new store must not
            // replay it.
            for (const char* suffix : kBesideSuffixes) {
                const std::string beside = storeFile + suffix;
                if (MoveWithoutReplacing(beside, damaged + suffix) != 0) {
                    ::unlink(beside.c_str());
                }
            }
            return damaged;
        }
        if (error != EEXIST && error != ENOTEMPTY && error != EISDIR) {
            break;
        }
    }
    *why = ErrorText(error);
    return {};
}

// Removes the damaged store and what SQLite left beside it; false, with `why`, when it stays.
bool Remove(const std::string& storeFile, std::string* why) {
    if (::unlink(storeFile.c_str()) != 0 && errno != ENOENT) {
        *why = ErrorText(errno);
        return false;
    }
    for (const char* suffix : kBesideSuffixes) {
        ::unlink((storeFile + suffix).c_str());
    }
    return true;
}

struct Row {
    sqlite3_int64 id = 0;
    CookieFacts facts;
};

std::vector<Row> ReadRows(sqlite3* db) {
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    // Sizes in bytes, without the values themselves; the ids give the order they were set in.
    if (sqlite3_prepare_v2(
            db,
            "SELECT id, host, length(CAST(name AS BLOB)) + length(CAST(value AS BLOB)), "
            "length(CAST(host AS BLOB)), length(CAST(path AS BLOB)) FROM moz_cookies ORDER BY id",
            -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* host = sqlite3_column_text(statement, 1);
        Row row;
        row.id = sqlite3_column_int64(statement, 0);
        row.facts.host = CookieHost(host != nullptr ? reinterpret_cast<const char*>(host) : "");
        row.facts.age = static_cast<uint64_t>(row.id);
        row.facts.nameValueBytes = static_cast<size_t>(sqlite3_column_int64(statement, 2));
        row.facts.domainBytes = static_cast<size_t>(sqlite3_column_int64(statement, 3));
        row.facts.pathBytes = static_cast<size_t>(sqlite3_column_int64(statement, 4));
        row.facts.bytes = row.facts.nameValueBytes + row.facts.domainBytes + row.facts.pathBytes;
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

// The text of column `column` of the row `statement` stands on.
std::string_view Column(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text),
                                              static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                           : std::string_view();
}

// The cookies the store holds, in the order they were set (the browser adds a row for each cookie
// it sets or changes).
std::vector<StoredCookie> ReadCookies(sqlite3* db) {
    std::vector<StoredCookie> cookies;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT host, path, name, value FROM moz_cookies ORDER BY id", -1, &statement,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            cookies.push_back(
                StoredCookie{CookieKey(Column(statement, 0), Column(statement, 1), Column(statement, 2)),
                             CookieValueHash(Column(statement, 3))});
        }
    }
    sqlite3_finalize(statement);
    return cookies;
}

struct Dropped {
    size_t expired = 0;
    size_t beyond = 0;
};

Dropped DropBeyondTheLimits(Store& store) {
    Dropped dropped;
    // Expired cookies are never loaded again, but they would count against the limits.
    sqlite3_stmt* expired = nullptr;
    if (sqlite3_prepare_v2(store.Db(), "DELETE FROM moz_cookies WHERE expiry <= ?1", -1, &expired, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int64(expired, 1, static_cast<sqlite3_int64>(std::time(nullptr)));
        sqlite3_step(expired);
        dropped.expired = static_cast<size_t>(sqlite3_changes(store.Db()));
    }
    sqlite3_finalize(expired);

    const std::vector<Row> rows = ReadRows(store.Db());
    std::vector<CookieFacts> facts;
    facts.reserve(rows.size());
    for (const Row& row : rows) {
        facts.push_back(row.facts);
    }
    const std::vector<size_t> beyond = CookiesOverTheLimits(facts);
    if (beyond.empty()) {
        return dropped;
    }
    sqlite3_stmt* remove = nullptr;
    store.Exec("BEGIN");
    if (sqlite3_prepare_v2(store.Db(), "DELETE FROM moz_cookies WHERE id = ?1", -1, &remove, nullptr) ==
        SQLITE_OK) {
        for (size_t index : beyond) {
            sqlite3_bind_int64(remove, 1, rows[index].id);
            sqlite3_step(remove);
            sqlite3_reset(remove);
        }
    }
    sqlite3_finalize(remove);
    store.Exec("COMMIT");
    dropped.beyond = beyond.size();
    return dropped;
}

}  // namespace

PreparedCookieStore PrepareCookieStore(const std::string& storeFile,
                                       const std::function<void(const std::string&)>& log) {
    const auto say = [&log](const std::string& line) {
        if (log) {
            log(line);
        }
    };
    const std::string forTheRun = ": the pages' cookies last for this run alone";
    PreparedCookieStore prepared;
    std::string why;
    bool placesClear = ClearPlace(storeFile, MayStandAtTheStore, say, &why);
    for (const char* suffix : kBesideSuffixes) {
        placesClear = ClearPlace(storeFile + suffix, MayStandBeside, say, &why) && placesClear;
    }
    if (!placesClear) {
        say("the cookie store " + storeFile + " cannot be used (" + why + ")" + forTheRun);
        return prepared;
    }
    struct stat status {};
    bool damaged = false;
    if (lstat(storeFile.c_str(), &status) == 0) {
        Store store(storeFile);
        damaged = !Readable(store, &why);
    }
    if (damaged) {
        std::string moveWhy;
        std::string removeWhy;
        const std::string line = "the cookie store " + storeFile + " could not be read (" + why + ")";
        if (const std::string aside = MoveAside(storeFile, &moveWhy); !aside.empty()) {
            say(line + ": it was moved to " + aside + " and a new one started");
        } else if (Remove(storeFile, &removeWhy)) {
            say(line + " nor moved aside (" + moveWhy + "): it was removed and a new one started");
        } else {
            say(line + ", moved aside (" + moveWhy + ") nor removed (" + removeWhy + ")" + forTheRun);
            return prepared;
        }
    }
    why.clear();
    Store store(storeFile);
    if (!Readable(store, &why) || !Writable(store, &why) || !store.Exec(kCreateTable)) {
        if (why.empty()) {
            why = store.Error();
        }
        say("the cookie store " + storeFile + " cannot be written (" + why + ")" + forTheRun);
        return prepared;
    }
    // Deleted rows give their space back at every commit; an older store gets the setting now.
    if (store.Text("PRAGMA auto_vacuum") != "1") {
        store.Exec("PRAGMA auto_vacuum = FULL");
        store.Exec("VACUUM");
    }
    store.Exec(kCreateIndex);
    const Dropped dropped = DropBeyondTheLimits(store);
    prepared.usable = true;
    prepared.dropped = dropped.expired + dropped.beyond;
    if (prepared.dropped > 0) {
        say("the cookie store's cookies beyond " + std::to_string(kCookiesPerHost) + " a host, " +
            std::to_string(kCookiesInAll) + " in all, " + std::to_string(kCookieNameValueBytes) +
            " bytes each or " + std::to_string(kCookieDomainPathBytes) +
            " bytes of domain or path, and the expired ones, were dropped at the start (" +
            std::to_string(dropped.beyond) + " beyond the limits, the oldest first, and " +
            std::to_string(dropped.expired) + " expired)");
    }
    prepared.cookies = ReadCookies(store.Db());
    return prepared;
}

}  // namespace plat::webkit
