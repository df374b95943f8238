#pragma once
// Resources linked into the running program by the build (cmake/Resources.cmake:
// velmora_resources(<target> TYPE <type> ID <id> FILE <path> ...)). Lookups have the Win32
// meanings: find by (type, id), then load and size. The data is read-only, lives as long as the
// program and is followed by one zero byte that the size does not count (text can be read as a
// C string). Any thread may look up; nothing is to be freed. A failed find sets the last error
// 1814; LoadResource and SizeofResource of nullptr give nullptr and 0 with 6.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct Resource {
    const void* data = nullptr;
    size_t size = 0;
};
// Types are texts ("InFo", "BITMAP", "PNG", ...), compared without regard to ASCII letter case;
// numeric Win32 types use their number as text.
// nullptr when there is no such resource.
const Resource* FindResource(uint32_t id, const std::string& type);
const void* LoadResource(const Resource* resource);
size_t SizeofResource(const Resource* resource);
// Every resource of the type with the id, in link order (an icon group of several pictures);
// empty, with the last error 1814, when there is none.
std::vector<const Resource*> FindResources(uint32_t id, const std::string& type);

// A string resource: type "STRING" (or "6"), one per id, UTF-8 text. Returns the text's length in
// UTF-16 units; 0 and the last error 1814 when there is no such string.
int LoadString(uint32_t id, std::wstring& text);

}  // namespace plat
