#include "platform/ui/webkit/CookieStore.h"

#include <sqlite3.h>

#include "platform/ui/webkit/CookieLimits.h"

namespace plat::webkit {
namespace {

constexpr int kBusyMilliseconds = 200;

// An open store, closed with the object; null when the file does not exist or cannot be opened.
class Store {
public:
    Store(const std::string& file, bool write) {
        const int flags = write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        sqlite3_busy_timeout(db_, kBusyMilliseconds);
    }
    ~Store() { sqlite3_close(db_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    sqlite3* Db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

struct Row {
    sqlite3_int64 id = 0;
    StoredCookie cookie;
};

std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

std::vector<Row> ReadRows(sqlite3* db) {
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, host, name, path FROM moz_cookies ORDER BY id", -1, &statement,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.push_back(Row{sqlite3_column_int64(statement, 0),
                           StoredCookie{Text(statement, 1), Text(statement, 2), Text(statement, 3)}});
    }
    sqlite3_finalize(statement);
    return rows;
}

sqlite3_int64 Pragma(sqlite3* db, const char* pragma) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_int64 value = 0;
    if (sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return value;
}

}  // namespace

std::vector<StoredCookie> ReadStoredCookies(const std::string& storeFile) {
    std::vector<StoredCookie> cookies;
    Store store(storeFile, false);
    if (store.Db() == nullptr) {
        return cookies;
    }
    for (Row& row : ReadRows(store.Db())) {
        cookies.push_back(std::move(row.cookie));
    }
    return cookies;
}

size_t TrimCookieStore(const std::string& storeFile) {
    Store store(storeFile, true);
    if (store.Db() == nullptr) {
        return 0;
    }
    const std::vector<Row> rows = ReadRows(store.Db());
    std::vector<CookieAge> ages;
    ages.reserve(rows.size());
    for (const Row& row : rows) {
        ages.push_back(CookieAge{CookieHost(row.cookie.host), static_cast<uint64_t>(row.id)});
    }
    const std::vector<size_t> dropped = CookiesOverTheLimits(ages);
    if (!dropped.empty()) {
        sqlite3_stmt* remove = nullptr;
        sqlite3_exec(store.Db(), "BEGIN", nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(store.Db(), "DELETE FROM moz_cookies WHERE id = ?1", -1, &remove, nullptr) ==
            SQLITE_OK) {
            for (size_t index : dropped) {
                sqlite3_bind_int64(remove, 1, rows[index].id);
                sqlite3_step(remove);
                sqlite3_reset(remove);
            }
        }
        sqlite3_finalize(remove);
        sqlite3_exec(store.Db(), "COMMIT", nullptr, nullptr, nullptr);
    }
    // A flood of cookies dropped while the browser ran leaves free pages behind.
    if (Pragma(store.Db(), "PRAGMA freelist_count") > 0) {
        sqlite3_exec(store.Db(), "VACUUM", nullptr, nullptr, nullptr);
    }
    return dropped.size();
}

}  // namespace plat::webkit
