#pragma once
// The registry: a user hive and a machine hive of keys with case-insensitive paths and typed
// values. Each hive is an SQLite database (the user's below $XDG_CONFIG_HOME, the machine's below
// $VELMORA_MACHINE_DIR), safe between threads and processes: each call is one transaction, so
// two processes creating the same value at once leave one whole value.
// Result codes are the Windows ones (0 success, 2 missing key or value, 234 more data, 1009 a hive
// file that is not a database, 1018 a key deleted while open, 1630 a typed read of another type).
// The user hive is $XDG_CONFIG_HOME/velmora/registry.db (else $HOME/.config/...); the machine hive
// is $VELMORA_MACHINE_DIR/registry.db (else $XDG_DATA_HOME/velmora/...). Reading never creates a
// hive file. A RegKey holds no database resources; any thread may use it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class Hive { CurrentUser, LocalMachine };
enum RegType : uint32_t { kRegNone = 0, kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4 };
// Accepted where a caller asks for the 32-bit view; this platform has a single view.
inline constexpr uint32_t kKeyWow64_32Key = 0x0200;

class RegKey;
using RegKeyPtr = std::unique_ptr<RegKey>;

// Opens (and for Create, creates) `hive\path`. Paths use `\`, compare case-insensitively.
int32_t RegOpenKey(Hive hive, const std::wstring& path, uint32_t viewFlags, RegKeyPtr& key);
int32_t RegCreateKey(Hive hive, const std::wstring& path, uint32_t viewFlags, RegKeyPtr& key);
// Deletes the key and everything below it (an empty path: everything in the hive).
int32_t RegDeleteTree(Hive hive, const std::wstring& path, uint32_t viewFlags);
// Deletes a key without sub-keys (5 when it has some), with its values.
int32_t RegDeleteKey(Hive hive, const std::wstring& path, uint32_t viewFlags);

class RegKey {
public:
    virtual ~RegKey() = default;
    // Copies at most *size bytes into data (which may be null to ask for the size); sets *size to
    // the value's byte size and *type. 234 when data is too small, 2 when there is no such value.
    // REG_SZ data is stored as UTF-16LE bytes with a terminating NUL, as Windows does.
    virtual int32_t QueryValue(const std::wstring& name, uint32_t* type, void* data, uint32_t* size) = 0;
    virtual int32_t SetValue(const std::wstring& name, uint32_t type, const void* data, uint32_t size) = 0;
    virtual int32_t DeleteValue(const std::wstring& name) = 0;
    // The names of the sub-keys as first written, in case-insensitive order.
    virtual int32_t EnumSubKeys(std::vector<std::wstring>& names) = 0;
    // RegEnumKeyEx: the index-th sub-key's name, 259 (no more items) past the last one.
    int32_t EnumKey(uint32_t index, std::wstring& name);

    // Conveniences over the typed values.
    int32_t SetString(const std::wstring& name, const std::wstring& value);
    int32_t GetString(const std::wstring& name, std::wstring& value);
    int32_t SetDword(const std::wstring& name, uint32_t value);
    int32_t GetDword(const std::wstring& name, uint32_t& value);
};

}  // namespace plat
