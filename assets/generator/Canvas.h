#pragma once
// Drawing helpers of the artwork generator: an RGB picture on a cairo surface, gradients, rounded
// shapes, text through Pango, and writing pictures and masks as PNG files. Build-time tool only;
// single-threaded.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB.
Colour Hex(uint32_t rgb, double alpha = 1.0);
Colour Mix(const Colour& a, const Colour& b, double t);
void SetColour(cairo_t* cr, const Colour& colour);

struct Stop {
    double offset;
    Colour colour;
};

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& other) noexcept;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // A new canvas holding this canvas's pixels at (x, y).
    Canvas Crop(int x, int y, int width, int height) const;
    // Puts `other` at (x, y).
    void Paste(const Canvas& other, int x, int y);

    // Nudges every pure white pixel off white: window shapes read pure white as outside.
    void ClampWhite();
    bool SavePng(const std::string& path) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A two-colour mask: black inside the shape made by `path`, pure white outside, no smoothing.
template <typename PathFn>
Canvas MakeMask(int width, int height, PathFn path) {
    Canvas mask(width, height);
    cairo_t* cr = mask.cr();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    path(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    return mask;
}

void RoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);
// A rectangle with its corners cut at 45 degrees, the plate shape of the suite's buttons.
void BevelRect(cairo_t* cr, double x, double y, double width, double height, double cut);
void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const std::vector<Stop>& stops);
void FillRadial(cairo_t* cr, double cx, double cy, double radius, const std::vector<Stop>& stops);
void StrokeLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const std::vector<Stop>& stops,
                  double width);

struct TextStyle {
    std::string family = "DejaVu Serif";
    int pixelSize = 16;
    bool bold = true;
    double letterSpacing = 0;  // in pixels
    Colour colour = Hex(0xF3E6C4);
    bool shadow = true;
    Colour shadowColour = Hex(0x000000, 0.75);
};
// Draws `text` centred in the box.
void DrawCentredText(cairo_t* cr, const std::string& text, double x, double y, double width, double height,
                     const TextStyle& style);
// Draws `text` with its top-left at (x, y); returns its width.
double DrawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style);
// Text filled with a vertical gradient, for titles.
void DrawGradientTitle(cairo_t* cr, const std::string& text, double x, double y, double width, double height,
                       const TextStyle& style, const std::vector<Stop>& stops);

// Fills the area with soft noise, so that large dark areas do not band.
void Grain(Canvas& canvas, double amount, uint32_t seed);

}  // namespace art
