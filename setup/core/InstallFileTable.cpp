/*
 * Decodes the packed file table into records and checks each path before any record reaches the
 * caller. Reading finds the resource, then passes its bytes to the appending step, which fills a
 * temporary list first, so one refused path leaves the caller's records unchanged.
 */
#include "setup/core/InstallFileTable.h"

#include <cstring>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

bool IsSafeTablePath(std::string_view path) {
    if (path.empty() || path.size() >= kInstallPathBytes || IsSeparator(path.front())) {
        return false;
    }
    if (path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    // Checks whole steps, so "a\..\b" is refused at its second step while "a..b" passes. The bound
    // includes the size itself: after a trailing separator, the last step is simply empty.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        if (path.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsSafeTablePath(const char (&path)[kInstallPathBytes]) {
    // The search stops at the array's end, so a path without a terminator is refused, not read
    // past.
    const void* zero = std::memchr(path, 0, kInstallPathBytes);
    if (zero == nullptr) {
        return false;
    }
    return IsSafeTablePath(std::string_view(path, static_cast<const char*>(zero) - path));
}

std::string RecordPath(const InstallFileRecord& record) {
    const void* zero = std::memchr(record.relativePath, 0, kInstallPathBytes);
    const size_t length =
        zero == nullptr ? kInstallPathBytes : static_cast<const char*>(zero) - record.relativePath;
    return std::string(record.relativePath, length);
}

uint32_t RecordResourceName(const InstallFileRecord& record) {
    // For example, id 0x00010065 names resource 0x65, which is 101.
    return record.resourceId & 0xFFFF;
}

bool AppendInstallRecords(const void* data, size_t size, std::vector<InstallFileRecord>& records) {
    // Division drops a partial tail: 600 bytes give two records and leave 72 unread.
    const size_t count = size / kInstallRecordSize;
    std::vector<InstallFileRecord> read(count);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* at = bytes + i * kInstallRecordSize;
        InstallFileRecord& record = read[i];
        // Built byte by byte, so neither the host's byte order nor the data's alignment matters.
        record.resourceId = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                            (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
        std::memcpy(record.relativePath, at + 4, kInstallPathBytes);
        if (!IsSafeTablePath(record.relativePath)) {
            return false;
        }
    }
    records.insert(records.end(), read.begin(), read.end());
    return true;
}

bool ReadInstallTable(std::vector<InstallFileRecord>& records, const ResourceFinder& find) {
    const plat::Resource* table = find(kInstallTableId, kInstallTableType);
    if (table == nullptr) {
        return false;
    }
    const size_t size = plat::SizeofResource(table);
    if (size == 0) {
        return true;
    }
    return AppendInstallRecords(plat::LoadResource(table), size, records);
}
