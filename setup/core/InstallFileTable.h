#pragma once
// The installer's file table: resource "InFo" 188 of the program, a packed array of 264-byte
// records (a resource id and a relative path below the install folder) with no header and no
// count. Each record names one file resource whose type is the record's path text and whose id is
// the record's id. Pure functions and resource lookups; any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Resources.h"

inline constexpr const char* kInstallTableType = "InFo";
inline constexpr uint32_t kInstallTableId = 188;
inline constexpr size_t kInstallPathBytes = 260;

struct InstallFileRecord {
    uint32_t resourceId = 0;                 // little-endian; only the low 16 bits name the resource
    char relativePath[kInstallPathBytes]{};  // narrow text, `\` separators, zero-ended and padded
};
static_assert(sizeof(InstallFileRecord) == 264, "the table's records are 264 bytes");
inline constexpr size_t kInstallRecordSize = sizeof(InstallFileRecord);

// Looks up a resource of the program (plat::FindResource), or of a test's own payload.
using ResourceFinder = std::function<const plat::Resource*(uint32_t id, const std::string& type)>;

// True when the path may be joined to the install folder: zero-ended within its 260 bytes, not
// empty, neither absolute nor with a drive or stream colon, and without a ".." step.
bool IsSafeTablePath(const char (&path)[kInstallPathBytes]);
bool IsSafeTablePath(std::string_view path);

// The record's path as text (up to its first zero byte).
std::string RecordPath(const InstallFileRecord& record);
// The resource name of the record's file: the low 16 bits of its id.
uint32_t RecordResourceName(const InstallFileRecord& record);

// Appends every whole record of the table's bytes (a partial record at the end is ignored). False,
// with nothing appended, when a record's path is not safe: such a table is not installed at all.
bool AppendInstallRecords(const void* data, size_t size, std::vector<InstallFileRecord>& records);

// Reads table 188 through `find` and appends its records. False when it is missing or not safe;
// true, with nothing added, for an empty table.
bool ReadInstallTable(std::vector<InstallFileRecord>& records,
                      const ResourceFinder& find = plat::FindResource);
