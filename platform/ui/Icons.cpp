/*
 * Turns icon resources into lists of decoded pictures and remembers which icons each window uses.
 * LoadIcon decodes an id once and caches it; the handle it returns points at the cached IconData,
 * which is never erased or changed afterwards, so IconImages and IconImage read it without the
 * lock. The mutex guards the two maps.
 */
#include "platform/ui/Icons.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/LastError.h"
#include "platform/base/Resources.h"
#include "platform/ui/BmpFileHeader.h"
#include "platform/ui/WindowObserver.h"

namespace plat {

struct IconData {
    std::vector<Image> images;  // largest first
};

namespace {

std::mutex g_mutex;
std::map<uint32_t, std::unique_ptr<IconData>> g_loaded;
// Slot 1 of each pair holds the ICON_BIG icon, slot 0 the icon for any other value.
std::map<HWND, std::array<HICON, 2>> g_windowIcons;

uint32_t Read32(const unsigned char* p) {
    uint32_t v;
    // Copied bytewise because an entry can start at an unaligned address.
    std::memcpy(&v, p, 4);
    return v;
}

bool IsPng(const unsigned char* data, size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// One picture of an ICO file: a PNG, or a bitmap without file header whose height counts the
// mask below the colours too.
Image DecodeIconEntry(const unsigned char* data, size_t size) {
    if (IsPng(data, size)) {
        return Image::Decode(data, size);
    }
    if (size < 40) {
        return Image();
    }
    std::vector<unsigned char> copy(data, data + size);
    int32_t height;
    std::memcpy(&height, copy.data() + 8, 4);
    // An icon of 32 rows stores 64 here; halving it makes the decoder read the colours and leave
    // the mask out. The change is made in a copy because the resource data is read-only.
    height /= 2;
    std::memcpy(copy.data() + 8, &height, 4);
    std::vector<unsigned char> file = detail::WithBmpFileHeader(copy.data(), copy.size());
    return file.empty() ? Image() : Image::Decode(file.data(), file.size());
}

// Adds the pictures of one resource: an ICO file, or a PNG or BMP picture.
void AddPictures(const unsigned char* data, size_t size, std::vector<Image>& out) {
    const bool ico = size >= 6 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0;
    if (!ico) {
        Image image = Image::Decode(data, size);
        if (!image.IsNull()) {
            out.push_back(image);
        }
        return;
    }
    const size_t count = static_cast<size_t>(data[4]) | (static_cast<size_t>(data[5]) << 8);
    // The directory is a 6-byte header and 16 bytes per entry, and an entry must lie wholly inside
    // the data. With size 40 and a count of 3, the entries ending at 22 and 38 are read and the
    // one ending at 54 stops the loop.
    for (size_t i = 0; i < count && 6 + (i + 1) * 16 <= size; ++i) {
        const unsigned char* entry = data + 6 + i * 16;
        const uint32_t length = Read32(entry + 8);
        const uint32_t offset = Read32(entry + 12);
        // Testing offset first keeps the subtraction from wrapping, as the 32-bit sum of offset
        // and length could.
        if (offset > size || length > size - offset) {
            continue;  // an entry that points outside the file is skipped
        }
        Image image = DecodeIconEntry(data + offset, length);
        if (!image.IsNull()) {
            out.push_back(image);
        }
    }
}

}  // namespace

HICON LoadIcon(uint32_t id) {
    // Held while decoding too, so two threads asking for the same id share one IconData. Failures
    // are not cached and are looked up again next time.
    std::lock_guard<std::mutex> guard(g_mutex);
    auto found = g_loaded.find(id);
    if (found != g_loaded.end()) {
        return found->second.get();
    }
    std::vector<const Resource*> resources = FindResources(id, "ICON");
    if (resources.empty()) {
        resources = FindResources(id, "14");
    }
    if (resources.empty()) {
        return nullptr;
    }
    auto icon = std::make_unique<IconData>();
    for (const Resource* resource : resources) {
        AddPictures(static_cast<const unsigned char*>(resource->data), resource->size, icon->images);
    }
    if (icon->images.empty()) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    // IconImage relies on this order; pictures of equal width stay in the order they were read.
    std::stable_sort(icon->images.begin(), icon->images.end(),
                     [](const Image& a, const Image& b) { return a.Width() > b.Width(); });
    HICON handle = icon.get();
    g_loaded.emplace(id, std::move(icon));
    return handle;
}

std::vector<Image> IconImages(HICON icon) {
    return icon != nullptr ? icon->images : std::vector<Image>();
}

Image IconImage(HICON icon, int size) {
    if (icon == nullptr || icon->images.empty()) {
        return Image();
    }
    Image best = icon->images.front();
    // Widths only shrink along the list, so the last match is the narrowest picture that is still
    // wide enough. From 48, 32 and 16, a size of 20 gives 32, while 64 matches none and keeps the
    // 48.
    for (const Image& image : icon->images) {
        if (image.Width() >= size) {
            best = image;
        }
    }
    return best;
}

HICON GetWindowIcon(HWND hwnd, WPARAM which) {
    std::lock_guard<std::mutex> guard(g_mutex);
    auto found = g_windowIcons.find(hwnd);
    return found == g_windowIcons.end() ? nullptr : found->second[which == ICON_BIG ? 1 : 0];
}

HICON icons::StoreWindowIcon(HWND hwnd, WPARAM which, HICON icon) {
    HICON previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        // Entries of destroyed windows are dropped here, on the next store for any window.
        for (auto it = g_windowIcons.begin(); it != g_windowIcons.end();) {
            it = IsWindow(it->first) ? std::next(it) : g_windowIcons.erase(it);
        }
        HICON& slot = g_windowIcons[hwnd][which == ICON_BIG ? 1 : 0];
        previous = slot;
        slot = icon;
    }
    // Sent after the lock is released, so an observer can call GetWindowIcon without deadlocking
    // on the mutex.
    observer::Notify(hwnd, observer::Change::IconChanged);
    return previous;
}

}  // namespace plat
