#pragma once
// The table that cmake/Resources.cmake generates into a program: one entry per linked file, whose
// bytes lie between `begin` and `end` (followed by one zero byte that the size does not count).
// The generated code registers its table from a static constructor; nothing else calls this.
#include <cstddef>
#include <cstdint>

namespace plat::detail {

struct ResourceEntry {
    const char* type;
    uint32_t id;
    const unsigned char* begin;
    const unsigned char* end;
};

void RegisterResources(const ResourceEntry* entries, size_t count);

}  // namespace plat::detail
