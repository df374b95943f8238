#pragma once
// Drawing contexts on 24-bit images: fills, frames, pixel reads, blits with raster operations,
// pattern brushes and text through Pango. A DC belongs to the thread that made it; its target
// image must not be drawn on by another thread meanwhile. A DC made by BeginPaint or GetDC
// (Paint.h) draws on the window's part of its top-level window's image: its (0, 0) is the window's
// client origin and it is clipped to the window.
// Text follows the Win32 font model: a face name, a height (positive: cell height; negative:
// character height; pixels), a weight (400 normal, 700 bold). The face "微软雅黑" (and
// "Microsoft YaHei") is drawn with WenQuanYi Micro Hei, its curly quotation marks with Liberation
// Sans, narrow as the original's.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace plat {

// Raster operations of BitBlt and StretchBlt, with their Win32 values.
enum : uint32_t {
    SRCCOPY = 0x00CC0020,    // source
    SRCPAINT = 0x00EE0086,   // source OR destination
    SRCAND = 0x008800C6,     // source AND destination
    SRCINVERT = 0x00660046,  // source XOR destination
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// DrawText formats.
enum : uint32_t {
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,  // with DT_SINGLELINE
    DT_BOTTOM = 0x0008,   // with DT_SINGLELINE
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_NOCLIP = 0x0100,
    DT_CALCRECT = 0x0400,  // measures only: the rectangle's right and bottom are set
    DT_END_ELLIPSIS = 0x8000,
};

enum : int { TRANSPARENT = 1, OPAQUE = 2 };

struct Size {
    int cx = 0, cy = 0;
};

struct Font {
    std::wstring face = L"微软雅黑";
    int height = 12;
    int weight = 400;
    bool italic = false;
    bool underline = false;
};
// Glyphs of `text` that the font's face cannot draw (0 when every character has a glyph).
int CountMissingGlyphs(const Font& font, const std::wstring& text);
// The font family that draws the face.
std::string FontFamilyFor(const std::wstring& face);

// A solid colour or a tiled image. Copies share the brush. The pattern's first tile lies at the
// DC's brush origin, (0, 0) of the DC unless SetBrushOrigin moves it, as in Win32.
class Brush {
public:
    Brush() = default;  // the null brush: fills nothing
    [[nodiscard]] static Brush Solid(COLORREF colour);
    [[nodiscard]] static Brush Pattern(const Image& image);
    bool IsNull() const { return impl_ == nullptr; }

    struct Impl;
    const Impl* impl() const { return impl_.get(); }

private:
    std::shared_ptr<Impl> impl_;
};

class DC {
public:
    // A memory DC on the image (which it keeps alive).
    explicit DC(Image target);
    // A DC on part of an image: `origin` is where its (0, 0) lies, `clip` (target pixels) bounds it.
    DC(Image target, Point origin, const Rect& clip);
    ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    const Image& Target() const;
    Point Origin() const;
    // The area drawing reaches, in this DC's coordinates.
    Rect ClipBox() const;
    // Narrows the clip to the rectangle (DC coordinates); ResetClip returns to the first clip.
    void IntersectClip(const Rect& rect);
    void ResetClip();

    void FillRect(const Rect& rect, COLORREF colour);
    void FillRect(const Rect& rect, const Brush& brush);
    void FrameRect(const Rect& rect, COLORREF colour);  // one pixel wide, inside the rectangle
    void FrameRect(const Rect& rect, const Brush& brush);
    COLORREF GetPixel(int x, int y) const;  // CLR_INVALID outside the clip
    void SetPixel(int x, int y, COLORREF colour);

    // Win32 blits. A source rectangle reaching outside the source image draws only what lies
    // inside. StretchBlt picks the nearest source pixel (COLORONCOLOR).
    bool BitBlt(int x, int y, int width, int height, const Image& source, int sourceX, int sourceY,
                uint32_t rop);
    bool BitBlt(int x, int y, int width, int height, const DC& source, int sourceX, int sourceY,
                uint32_t rop);
    bool StretchBlt(int x, int y, int width, int height, const Image& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, uint32_t rop);
    bool StretchBlt(int x, int y, int width, int height, const DC& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, uint32_t rop);

    COLORREF SetTextColor(COLORREF colour);  // each returns the previous value
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);
    Font SelectFont(const Font& font);
    const Font& CurrentFont() const;
    Point SetBrushOrigin(Point origin);

    // Draws the text in the rectangle with the format (DT_*); returns the text's height. With
    // DT_CALCRECT only measures: the rectangle's right and bottom become the text's extent.
    int DrawText(const std::wstring& text, Rect& rect, uint32_t format);
    Size GetTextExtent(const std::wstring& text);

    // For platform/ sources: the cairo context, clipped and translated like the DC.
    void* NativeContext();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Handles in message parameters: WM_CTLCOLORSTATIC and WM_ERASEBKGND carry a DC* in wParam, and
// WM_CTLCOLORSTATIC answers a const Brush* (0 for none) that its sender does not free.
inline WPARAM ToWParam(DC* dc) {
    return reinterpret_cast<WPARAM>(dc);
}
inline DC* DCFromWParam(WPARAM w) {
    return reinterpret_cast<DC*>(w);
}
inline LRESULT ToResult(const Brush* brush) {
    return reinterpret_cast<LRESULT>(brush);
}
inline const Brush* BrushFromResult(LRESULT r) {
    return reinterpret_cast<const Brush*>(r);
}

}  // namespace plat
