#include "platform/ui/webkit/CookieStore.h"

#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <vector>

#include "platform/ui/webkit/CookieLimits.h"

namespace plat::webkit {
namespace {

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

// Whether SQLite can read the whole store as a database of cookies; why not, when it cannot.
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
    if (!store.Exec(kCreateTable)) {
        *why = store.Error();
        return false;
    }
    return true;
}

void MoveAside(const std::string& storeFile) {
    const std::string damaged = storeFile + kDamagedSuffix;
    ::rename(storeFile.c_str(), damaged.c_str());
    // A journal left beside it belongs to the damaged store: the new store must not replay it.
    ::rename((storeFile + "-journal").c_str(), (damaged + "-journal").c_str());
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
            "length(CAST(host AS BLOB)) + length(CAST(path AS BLOB)) FROM moz_cookies ORDER BY id",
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
        row.facts.bytes = row.facts.nameValueBytes + static_cast<size_t>(sqlite3_column_int64(statement, 3));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

size_t DropBeyondTheLimits(Store& store) {
    // Expired cookies are never loaded again, but they would count against the limits.
    sqlite3_stmt* expired = nullptr;
    size_t dropped = 0;
    if (sqlite3_prepare_v2(store.Db(), "DELETE FROM moz_cookies WHERE expiry <= ?1", -1, &expired, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int64(expired, 1, static_cast<sqlite3_int64>(std::time(nullptr)));
        sqlite3_step(expired);
        dropped += static_cast<size_t>(sqlite3_changes(store.Db()));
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
    return dropped + beyond.size();
}

}  // namespace

size_t PrepareCookieStore(const std::string& storeFile, const std::function<void(const std::string&)>& log) {
    struct stat status {};
    if (lstat(storeFile.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        ::unlink(storeFile.c_str());
    }
    std::string why;
    {
        Store store(storeFile);
        if (Readable(store, &why)) {
            why.clear();
        }
    }
    if (!why.empty()) {
        MoveAside(storeFile);
        if (log) {
            log("the cookie store " + storeFile + " could not be read (" + why + "): it was moved to " +
                storeFile + kDamagedSuffix + " and a new one started");
        }
    }
    Store store(storeFile);
    if (!Readable(store, &why)) {
        return 0;  // the browser keeps its cookies in memory then
    }
    // Deleted rows give their space back at every commit; an older store gets the setting now.
    if (store.Text("PRAGMA auto_vacuum") != "1") {
        store.Exec("PRAGMA auto_vacuum = FULL");
        store.Exec("VACUUM");
    }
    store.Exec(kCreateIndex);
    return DropBeyondTheLimits(store);
}

}  // namespace plat::webkit
