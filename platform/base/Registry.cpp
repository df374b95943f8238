// Keys are rows named by their lower-cased full path (components joined by `\`), with the name as
// first written kept for enumeration; values are rows under their key's path.
#include "platform/base/Registry.h"

#include <cstring>

#include "platform/base/LastError.h"
#include "platform/base/Text.h"
#include "platform/base/internal/HiveStore.h"

namespace plat {

namespace {
using detail::Statement;

// Returned by the typed getters when a value exists but its stored type or size is not one they
// read.
constexpr int32_t kErrorUnsupportedType = 1630;
// Applies to each component of a path, not to the path as a whole, and counts wide characters.
constexpr size_t kLongestKeyName = 255;
constexpr size_t kLongestValueName = 16383;

// An empty path, or one made only of separators, leaves both members empty, which stands for the
// hive's root.
struct KeyPath {
    std::vector<std::string> names;  // as given
    std::string lowered;             // the row's key: lower-cased names joined by `\`
};

// Appends to out, so the caller passes a fresh KeyPath. Empty components are dropped, which makes
// `\A\\B\` the same key as `A\B`. Returns false when a component is too long.
bool ParsePath(const std::wstring& path, KeyPath& out) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring name = path.substr(start, end - start);
        if (name.size() > kLongestKeyName)
            return false;
        if (!name.empty()) {
            if (!out.lowered.empty())
                out.lowered += '\\';
            out.lowered += WideToUtf8(ToLowerWide(name));
            out.names.push_back(WideToUtf8(name));
        }
        start = end + 1;
    }
    return true;
}

// 0 when the key exists (the hive's root always does), else kErrorFileNotFound or an SQLite error.
int32_t KeyExists(sqlite3* db, const std::string& lowered) {
    // Tested before the null check, so the root exists even when there is no database to ask.
    if (lowered.empty())
        return kErrorSuccess;
    if (db == nullptr)
        return kErrorFileNotFound;
    Statement find(db, "SELECT 1 FROM keys WHERE path = ?1");
    int step = find.Bind(1, lowered).Step();
    if (step == SQLITE_ROW)
        return kErrorSuccess;
    return step == SQLITE_DONE ? kErrorFileNotFound : detail::ErrorFromSqlite(step);
}

// For statements that return no rows, where SQLITE_DONE is the only successful end.
int32_t Done(int step) {
    return step == SQLITE_DONE ? kErrorSuccess : detail::ErrorFromSqlite(step);
}

// An open key holds no database handle, only the database path and its own row key. Each call goes
// through RunInHive and checks first that the key still exists, so a key deleted after opening
// answers kErrorKeyDeleted rather than an empty result.
class HiveKey : public RegKey {
public:
    HiveKey(std::string database, std::string lowered)
        : database_(std::move(database)), key_(std::move(lowered)) {}

    // With null data it reports only type and size, so a caller can ask for the size, allocate and
    // call again.
    int32_t QueryValue(const std::wstring& name, uint32_t* type, void* data, uint32_t* size) override {
        if (data != nullptr && size == nullptr)
            return kErrorInvalidParameter;
        std::string lname = WideToUtf8(ToLowerWide(name));
        uint32_t storedType = kRegNone;
        std::string stored;
        int32_t code = detail::RunInHive(database_, detail::HiveAccess::Read, [&](sqlite3* db) -> int32_t {
            if (int32_t exists = StillExists(db); exists != kErrorSuccess)
                return exists;
            // Only the root gets this far without a database, and then it has no values.
            if (db == nullptr)
                return kErrorFileNotFound;
            Statement select(db, "SELECT type, data FROM vals WHERE key = ?1 AND lname = ?2");
            int step = select.Bind(1, key_).Bind(2, lname).Step();
            if (step == SQLITE_DONE)
                return kErrorFileNotFound;
            if (step != SQLITE_ROW)
                return detail::ErrorFromSqlite(step);
            storedType = static_cast<uint32_t>(select.Number(0));
            // The bytes are copied out of the statement here, and the caller's buffers are filled
            // only after RunInHive has succeeded.
            stored = select.Blob(1);
            return kErrorSuccess;
        });
        if (code != kErrorSuccess)
            return code;
        if (type)
            *type = storedType;
        const uint32_t needed = static_cast<uint32_t>(stored.size());
        // The type is already set at this point and the buffer stays untouched: a 6-byte value
        // with room for 4 sets *size to 6 and returns kErrorMoreData.
        if (data != nullptr && *size < needed) {
            *size = needed;
            return kErrorMoreData;
        }
        if (data != nullptr)
            memcpy(data, stored.data(), needed);
        if (size)
            *size = needed;
        return kErrorSuccess;
    }

    int32_t SetValue(const std::wstring& name, uint32_t type, const void* data, uint32_t size) override {
        // Null data is accepted for an empty value only.
        if ((data == nullptr && size > 0) || name.size() > kLongestValueName)
            return kErrorInvalidParameter;
        std::string lname = WideToUtf8(ToLowerWide(name));
        return detail::RunInHive(database_, detail::HiveAccess::Create, [&](sqlite3* db) -> int32_t {
            if (int32_t exists = StillExists(db); exists != kErrorSuccess)
                return exists;
            // The update leaves the name column alone, so the first spelling lasts: writing "PATH"
            // over "Path" changes type and data and keeps "Path".
            Statement upsert(db,
                             "INSERT INTO vals(key, lname, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                             " ON CONFLICT(key, lname) DO UPDATE SET type = ?4, data = ?5");
            return Done(upsert.Bind(1, key_)
                            .Bind(2, lname)
                            .Bind(3, WideToUtf8(name))
                            .Bind(4, static_cast<int64_t>(type))
                            .BindBlob(5, data, size)
                            .Step());
        });
    }

    int32_t DeleteValue(const std::wstring& name) override {
        std::string lname = WideToUtf8(ToLowerWide(name));
        return detail::RunInHive(database_, detail::HiveAccess::Modify, [&](sqlite3* db) -> int32_t {
            if (int32_t exists = StillExists(db); exists != kErrorSuccess)
                return exists;
            if (db == nullptr)
                return kErrorFileNotFound;
            Statement remove(db, "DELETE FROM vals WHERE key = ?1 AND lname = ?2");
            int32_t code = Done(remove.Bind(1, key_).Bind(2, lname).Step());
            // Deleting nothing is also a success to SQLite, so the change count is what tells a
            // missing value from a removed one.
            if (code == kErrorSuccess && sqlite3_changes(db) == 0)
                return kErrorFileNotFound;
            return code;
        });
    }

    int32_t EnumSubKeys(std::vector<std::wstring>& names) override {
        names.clear();
        return detail::RunInHive(database_, detail::HiveAccess::Read, [&](sqlite3* db) -> int32_t {
            if (int32_t exists = StillExists(db); exists != kErrorSuccess)
                return exists;
            if (db == nullptr)
                return kErrorSuccess;
            // Matches direct children only, since parent holds the full path one level up. The
            // order follows the lower-cased paths, while the names returned keep their first
            // spelling.
            Statement list(db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY path");
            list.Bind(1, key_);
            int step;
            while ((step = list.Step()) == SQLITE_ROW)
                names.push_back(Utf8ToWide(list.Text(0)));
            // The loop also ends on an error, so the last step is checked; names may then hold
            // part of the list.
            return Done(step);
        });
    }

private:
    // 0 while this open key exists; kErrorKeyDeleted once the key is gone, or an SQLite error.
    int32_t StillExists(sqlite3* db) const {
        // The root never counts as deleted, because KeyExists succeeds for an empty path.
        int32_t exists = KeyExists(db, key_);
        return exists == kErrorFileNotFound ? kErrorKeyDeleted : exists;
    }

    const std::string database_;
    // The lower-cased full path, in the same form as keys.path and vals.key; empty for the root.
    const std::string key_;
};
}  // namespace

int32_t RegOpenKey(Hive hive, const std::wstring& path, uint32_t, RegKeyPtr& key) {
    // Cleared first, so the caller holds no earlier key when the call fails.
    key.reset();
    KeyPath parsed;
    if (!ParsePath(path, parsed))
        return kErrorInvalidParameter;
    std::string database = detail::HivePath(hive);
    // Opening adds no rows: a path that does not exist gives kErrorFileNotFound.
    int32_t code = detail::RunInHive(database, detail::HiveAccess::Read,
                                     [&](sqlite3* db) { return KeyExists(db, parsed.lowered); });
    if (code == kErrorSuccess)
        key = std::make_unique<HiveKey>(database, parsed.lowered);
    return code;
}

int32_t RegCreateKey(Hive hive, const std::wstring& path, uint32_t, RegKeyPtr& key) {
    key.reset();
    KeyPath parsed;
    if (!ParsePath(path, parsed))
        return kErrorInvalidParameter;
    std::string database = detail::HivePath(hive);
    int32_t code = detail::RunInHive(database, detail::HiveAccess::Create, [&](sqlite3* db) -> int32_t {
        std::string lowered;
        // Adds a row for each level from the top down. `A\B` gives the path "a" with an empty
        // parent, then `a\b` with the parent "a"; the empty parent is what lists "A" under the
        // root.
        for (const std::string& name : parsed.names) {
            std::string parent = lowered;
            lowered += (lowered.empty() ? "" : "\\") + WideToUtf8(ToLowerWide(Utf8ToWide(name)));
            // Levels that already exist are skipped and keep their first spelling, so creating an
            // existing key simply opens it.
            Statement step(db, "INSERT OR IGNORE INTO keys(path, parent, name) VALUES(?1, ?2, ?3)");
            if (int32_t code = Done(step.Bind(1, lowered).Bind(2, parent).Bind(3, name).Step()))
                return code;
        }
        return kErrorSuccess;
    });
    if (code == kErrorSuccess)
        key = std::make_unique<HiveKey>(database, parsed.lowered);
    return code;
}

// Removes a key with its values and everything below it. An empty path clears the whole hive.
int32_t RegDeleteTree(Hive hive, const std::wstring& path, uint32_t) {
    KeyPath parsed;
    if (!ParsePath(path, parsed))
        return kErrorInvalidParameter;
    const std::string& root = parsed.lowered;
    return detail::RunInHive(detail::HivePath(hive), detail::HiveAccess::Modify, [&](sqlite3* db) -> int32_t {
        if (int32_t exists = KeyExists(db, root); exists != kErrorSuccess)
            return exists;
        // Only the root passes the check above without a database, and there is nothing to delete.
        if (db == nullptr)
            return kErrorSuccess;
        // Everything below `root\`: the paths between "root\" and "root]" (']' follows '\').
        const std::string below = root.empty() ? std::string() : root + "\\";
        // With root "a" the range takes in `a\b` but not "ab" or "a-b". For the hive's root it
        // runs from the empty string to byte FF, which UTF-8 never contains, so each path falls
        // inside.
        const std::string after = root.empty() ? std::string("\xFF") : root + "]";
        Statement values(db, "DELETE FROM vals WHERE key = ?1 OR (key >= ?2 AND key < ?3)");
        // A failure returns before any key row is deleted, so no values are left without their
        // key.
        if (int32_t code = Done(values.Bind(1, root).Bind(2, below).Bind(3, after).Step()))
            return code;
        Statement keys(db, "DELETE FROM keys WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
        return Done(keys.Bind(1, root).Bind(2, below).Bind(3, after).Step());
    });
}

int32_t RegDeleteKey(Hive hive, const std::wstring& path, uint32_t) {
    KeyPath parsed;
    // The root cannot be deleted this way.
    if (!ParsePath(path, parsed) || parsed.lowered.empty())
        return kErrorInvalidParameter;
    return detail::RunInHive(detail::HivePath(hive), detail::HiveAccess::Modify, [&](sqlite3* db) -> int32_t {
        // With a non-empty path this also stops a null database, which the statements below could
        // not use.
        if (int32_t exists = KeyExists(db, parsed.lowered); exists != kErrorSuccess)
            return exists;
        Statement children(db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        int step = children.Bind(1, parsed.lowered).Step();
        // A key with subkeys is refused; RegDeleteTree is the call that removes them too.
        if (step == SQLITE_ROW)
            return kErrorAccessDenied;
        if (step != SQLITE_DONE)
            return detail::ErrorFromSqlite(step);
        Statement values(db, "DELETE FROM vals WHERE key = ?1");
        if (int32_t code = Done(values.Bind(1, parsed.lowered).Step()))
            return code;
        Statement key(db, "DELETE FROM keys WHERE path = ?1");
        return Done(key.Bind(1, parsed.lowered).Step());
    });
}

int32_t RegKey::SetString(const std::wstring& name, const std::wstring& value) {
    std::string bytes = WideToUtf16Le(value);
    // Adds the UTF-16 terminator, which counts in the stored size: "ab" takes 6 bytes.
    bytes.append(2, '\0');
    return SetValue(name, kRegSz, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int32_t RegKey::GetString(const std::wstring& name, std::wstring& value) {
    uint32_t type = 0, size = 0;
    // The first call learns type and size, the second reads the data. If the value has grown in
    // between, the second returns kErrorMoreData.
    if (int32_t code = QueryValue(name, &type, nullptr, &size))
        return code;
    if (type != kRegSz && type != kRegExpandSz)
        return kErrorUnsupportedType;
    std::string bytes(size, '\0');
    if (int32_t code = QueryValue(name, &type, bytes.data(), &size))
        return code;
    // The second call sets size to what it really read, which may be less than was allocated.
    bytes.resize(size);
    value = Utf16LeToWide(bytes);
    // Drops the stored terminator; values with none or with several are read the same way.
    while (!value.empty() && value.back() == L'\0')
        value.pop_back();
    return kErrorSuccess;
}

int32_t RegKey::EnumKey(uint32_t index, std::wstring& name) {
    // Reads the whole list on each call, so an index refers to the keys as they are now. Deleting
    // a key moves the later ones down; EnumSubKeys gives one consistent list.
    std::vector<std::wstring> names;
    if (int32_t code = EnumSubKeys(names))
        return code;
    if (index >= names.size())
        return kErrorNoMoreItems;
    name = names[index];
    return kErrorSuccess;
}

int32_t RegKey::SetDword(const std::wstring& name, uint32_t value) {
    // Stored lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16),
                              static_cast<unsigned char>(value >> 24)};
    return SetValue(name, kRegDword, bytes, sizeof bytes);
}

int32_t RegKey::GetDword(const std::wstring& name, uint32_t& value) {
    uint32_t type = 0, size = 0;
    if (int32_t code = QueryValue(name, &type, nullptr, &size))
        return code;
    // The size must match as well as the type, since SetValue stores any length under any type.
    if (type != kRegDword || size != 4)
        return kErrorUnsupportedType;
    unsigned char bytes[4] = {};
    // Passing size 4 caps the copy at the array, even if the value has been replaced by a longer
    // one.
    if (int32_t code = QueryValue(name, &type, bytes, &size))
        return code;
    // The top byte is cast first because bytes are promoted to int, where shifting 0x80 or more by
    // 24 would reach the sign bit.
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return kErrorSuccess;
}

}  // namespace plat
