// The installer's file table from arbitrary resource bytes: a table is taken whole or not at all,
// and every path taken stays below the install folder once joined to it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/core/InstallFileTable.h"

namespace {

bool StaysBelow(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string joined = (std::filesystem::path("/install") / path).lexically_normal().string();
    return joined.rfind("/install/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const plat::Resource table{data, size};
    std::vector<InstallFileRecord> records(1);  // one record read before: it must stay alone on refusal
    const bool read = ReadInstallTable(records, [&](uint32_t, const std::string&) { return &table; });
    if (!read) {
        if (records.size() != 1)
            __builtin_trap();
        return 0;
    }
    if (records.size() != 1 + size / kInstallRecordSize)
        __builtin_trap();
    for (size_t i = 1; i < records.size(); ++i) {
        const std::string path = RecordPath(records[i]);
        if (!IsSafeTablePath(path) || !StaysBelow(path) || RecordResourceName(records[i]) > 0xFFFF)
            __builtin_trap();
    }
    return 0;
}
