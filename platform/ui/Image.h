#pragma once
// 24-bit images, the layer's bitmaps: what windows paint into and what resources, BMP and PNG
// files load into. An Image is a shared handle, like a bitmap handle: copies share the pixels,
// and the pixels live until the last copy goes. An image may be used by one thread at a time.
// Colours are Windows colour values, 0x00BBGGRR.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

using COLORREF = uint32_t;
inline constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline constexpr uint8_t GetRValue(COLORREF c) {
    return static_cast<uint8_t>(c & 0xFF);
}
inline constexpr uint8_t GetGValue(COLORREF c) {
    return static_cast<uint8_t>((c >> 8) & 0xFF);
}
inline constexpr uint8_t GetBValue(COLORREF c) {
    return static_cast<uint8_t>((c >> 16) & 0xFF);
}
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

class Image {
public:
    Image() = default;  // the null image
    // A new image filled with `fill`; the null image when the size is not positive.
    [[nodiscard]] static Image Create(int width, int height, COLORREF fill = RGB(0, 0, 0));
    // BMP (1, 4, 8, 24 and 32 bits, uncompressed, bottom-up or top-down) or PNG, told apart by
    // their signatures; the null image when the data is neither or is damaged.
    [[nodiscard]] static Image Decode(const void* data, size_t size);
    [[nodiscard]] static Image LoadFile(const std::string& path);
    // A linked resource of type "BITMAP" (or the numeric type 2 as "2") or "PNG" with the id.
    [[nodiscard]] static Image LoadResource(uint32_t id);

    bool IsNull() const { return impl_ == nullptr; }
    int Width() const;
    int Height() const;
    // CLR_INVALID outside the image.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF colour);
    // A deep copy.
    [[nodiscard]] Image Clone() const;

    [[nodiscard]] bool SavePng(const std::string& path) const;
    [[nodiscard]] std::string EncodePng() const;

    bool SharesPixelsWith(const Image& other) const { return impl_ == other.impl_; }

    struct Impl;
    // For platform/ sources: the cairo image surface (RGB24) behind the image.
    void* NativeSurface() const;
    explicit Image(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<Impl> impl_;
};

// Images, regions, drawing contexts, fonts and brushes alive now; leak tests compare it before
// and after.
size_t LiveDrawingObjects();

}  // namespace plat
