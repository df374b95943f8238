// Bitmaps from the program's linked resources; apart from Image.cpp so that programs without
// resources do not need the resource index.
#include <cstring>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/ui/BmpFileHeader.h"
#include "platform/ui/Image.h"

namespace plat {

// A bitmap resource may hold the bitmap without its 14-byte file header, as Windows keeps them.
std::vector<unsigned char> detail::WithBmpFileHeader(const unsigned char* data, size_t size) {
    std::vector<unsigned char> out;
    if (size < 40) {
        return out;
    }
    uint32_t headerSize, colours, bits;
    std::memcpy(&headerSize, data, 4);
    uint16_t bitCount;
    std::memcpy(&bitCount, data + 14, 2);
    std::memcpy(&colours, data + 32, 4);
    bits = bitCount;
    if (headerSize != 40 && headerSize != 108 && headerSize != 124) {
        return out;
    }
    uint32_t paletteEntries = colours != 0 ? colours : (bits <= 8 ? (1u << bits) : 0);
    uint32_t offset = 14 + headerSize + paletteEntries * 4;
    uint32_t fileSize = static_cast<uint32_t>(size + 14);
    out.resize(14 + size);
    out[0] = 'B';
    out[1] = 'M';
    std::memcpy(out.data() + 2, &fileSize, 4);
    std::memcpy(out.data() + 10, &offset, 4);
    std::memcpy(out.data() + 14, data, size);
    return out;
}

Image Image::LoadResource(uint32_t id) {
    for (const char* type : {"BITMAP", "2", "PNG"}) {
        const Resource* resource = FindResource(id, type);
        if (resource == nullptr) {
            continue;
        }
        const auto* bytes = static_cast<const unsigned char*>(plat::LoadResource(resource));
        size_t size = SizeofResource(resource);
        if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
            return Decode(bytes, size);
        }
        std::vector<unsigned char> withHeader = detail::WithBmpFileHeader(bytes, size);
        return withHeader.empty() ? Decode(bytes, size) : Decode(withHeader.data(), withHeader.size());
    }
    return Image();
}

}  // namespace plat
