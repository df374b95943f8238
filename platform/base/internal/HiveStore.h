#pragma once
// Inside the layer only: the SQLite database of one registry hive. Connections come from a small
// pool (one thread uses a connection at a time) and every call runs in one transaction, so writes
// of several threads and processes never interleave. Statements bind every name and value.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Registry.h"

namespace plat::detail {

// The database file of a hive (see Registry.h for the folders).
std::string HivePath(Hive hive);

// Read: a snapshot. Modify: takes the write lock at the start (BEGIN IMMEDIATE), so no other
// writer can come between what `work` reads and writes. Create: as Modify, creating the database.
enum class HiveAccess { Read, Modify, Create };

// Runs `work` inside one transaction on the hive's database and returns its result code
// (a Windows code); the transaction commits only when `work` returns 0. Without Create, a
// missing database runs `work` with a null connection, which must treat the hive as empty.
int32_t RunInHive(const std::string& databasePath, HiveAccess access,
                  const std::function<int32_t(sqlite3*)>& work);

// The Windows code for an SQLite result (a broken file is kErrorBadDatabase).
int32_t ErrorFromSqlite(int result);

// A prepared statement that is finalised on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return statement_ != nullptr; }
    int prepareResult() const { return prepareResult_; }
    Statement& Bind(int index, const std::string& text);
    Statement& Bind(int index, int64_t number);
    Statement& BindBlob(int index, const void* data, size_t size);
    int Step();  // SQLITE_ROW, SQLITE_DONE or an error
    std::string Text(int column);
    int64_t Number(int column);
    std::string Blob(int column);

private:
    sqlite3_stmt* statement_ = nullptr;
    int prepareResult_ = SQLITE_OK;
};

}  // namespace plat::detail
