// The index of linked resources: each generated table registers itself at start-up.
#include "platform/base/Resources.h"

#include <deque>
#include <mutex>

#include "platform/base/LastError.h"
#include "platform/base/ResourceTable.h"
#include "platform/base/Text.h"

namespace plat {

namespace {
struct IndexedResource {
    std::string type;
    uint32_t id;
    Resource resource;
};

// Function-local statics are built on first use. Tables register from static constructors in other
// translation units, whose order is not fixed, so a namespace-scope index could be used before it
// exists.
std::mutex& IndexMutex() {
    static std::mutex mutex;
    return mutex;
}

std::deque<IndexedResource>& Index() {
    static std::deque<IndexedResource> index;  // a deque keeps each Resource's address
    return index;
}
}  // namespace

void detail::RegisterResources(const ResourceEntry* entries, size_t count) {
    std::lock_guard<std::mutex> lock(IndexMutex());
    for (size_t i = 0; i < count; ++i) {
        const ResourceEntry& entry = entries[i];
        // Only the pointer to the linked bytes is kept, while the type text is copied into a
        // string. An entry whose end lies 5 bytes past its begin gets size 5.
        Index().push_back(IndexedResource{
            entry.type, entry.id, Resource{entry.begin, static_cast<size_t>(entry.end - entry.begin)}});
    }
}

// Scans in registration order, so the first match wins when a type and id occur twice. The
// returned pointer outlives the lock because entries are only appended, never erased or moved.
const Resource* FindResource(uint32_t id, const std::string& type) {
    std::lock_guard<std::mutex> lock(IndexMutex());
    for (const IndexedResource& entry : Index()) {
        if (entry.id == id && EqualsIgnoreCaseAscii(entry.type, type))
            return &entry.resource;
    }
    SetLastError(kErrorResourceNameNotFound);
    return nullptr;
}

std::vector<const Resource*> FindResources(uint32_t id, const std::string& type) {
    std::vector<const Resource*> found;
    {
        std::lock_guard<std::mutex> lock(IndexMutex());
        for (const IndexedResource& entry : Index()) {
            if (entry.id == id && EqualsIgnoreCaseAscii(entry.type, type))
                found.push_back(&entry.resource);
        }
    }
    if (found.empty())
        SetLastError(kErrorResourceNameNotFound);
    return found;
}

int LoadString(uint32_t id, std::wstring& text) {
    text.clear();
    // Text stored under "STRING" wins over text stored under "6" when both have the id.
    const Resource* resource = FindResource(id, "STRING");
    if (resource == nullptr)
        resource = FindResource(id, "6");
    if (resource == nullptr)
        return 0;
    // The explicit size keeps a zero byte inside the text from cutting it short.
    text = Utf8ToWide(std::string_view(static_cast<const char*>(resource->data), resource->size));
    if (text.empty())
        SetLastError(kErrorResourceNameNotFound);  // Win32 has no empty strings either
    return static_cast<int>(text.size());
}

const void* LoadResource(const Resource* resource) {
    if (resource == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return resource->data;
}

// An empty resource also gives 0, but without setting the last error.
size_t SizeofResource(const Resource* resource) {
    if (resource == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return 0;
    }
    return resource->size;
}

}  // namespace plat
