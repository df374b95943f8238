#pragma once
// Resources linked into the running program by the build (cmake/Resources.cmake:
// velmora_resources(<target> TYPE <type> ID <id> FILE <path> ...)). Lookups have the Win32
// meanings: find by (type, id), then load and size. The data lives as long as the program.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

struct Resource {
    const void* data = nullptr;
    size_t size = 0;
};
// Types are texts ("InFo", "BITMAP", "PNG", ...); numeric Win32 types use their number as text.
// nullptr when there is no such resource.
const Resource* FindResource(uint32_t id, const std::string& type);
const void* LoadResource(const Resource* resource);
size_t SizeofResource(const Resource* resource);

}  // namespace plat
