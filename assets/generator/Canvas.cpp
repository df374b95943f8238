/*
 * Draws on cairo image surfaces, with Pango for text. A Canvas owns one surface and its context.
 * The shape functions only add to the context's current path, and the fill and stroke functions
 * then consume that path, so the shape call comes first. Text is laid out, measured, placed and
 * then drawn from the same layout. White clamping and grain bypass cairo and change the pixel
 * words directly, which needs a flush before and a dirty mark after.
 */
#include "assets/generator/Canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>

namespace art {

Colour Hex(uint32_t rgb, double alpha) {
    return Colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Alpha is mixed too; t = 0 gives a and t = 1 gives b. It is not clamped, so a t outside that
// range extrapolates.
Colour Mix(const Colour& a, const Colour& b, double t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void SetColour(cairo_t* cr, const Colour& colour) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

// RGB24 stores each pixel in 32 bits with the top byte unused, which the pixel loops rely on. The
// context is made from surface_, so that member must stay declared before cr_.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
}

// The moved-from canvas keeps its size but holds null handles, so its destructor releases nothing
// and the surface is freed once.
Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

Canvas::~Canvas() {
    if (cr_ != nullptr) {
        cairo_destroy(cr_);
    }
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

Canvas Canvas::Crop(int x, int y, int width, int height) const {
    Canvas piece(width, height);
    // The negative offset brings this canvas's point (x, y) to the piece's origin. Parts of the
    // piece beyond this canvas's edge stay black from the constructor.
    cairo_set_source_surface(piece.cr(), surface_, -x, -y);
    cairo_paint(piece.cr());
    return piece;
}

void Canvas::Paste(const Canvas& other, int x, int y) {
    cairo_save(cr_);
    cairo_set_source_surface(cr_, other.surface(), x, y);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Canvas::ClampWhite() {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            // The unused top byte has no defined value, so only the low 24 bits are compared.
            // 0xFFFFFF becomes 0xFEFEFE, while 0xFFFFFE stays as it is.
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) {
                row[x] = (row[x] & 0xFF000000) | 0xFEFEFE;
            }
        }
    }
    cairo_surface_mark_dirty(surface_);
}

bool Canvas::SavePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void RoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
    // A larger radius would make the arcs overlap: a 40 x 20 box with radius 15 is drawn with 10.
    radius = std::min({radius, width / 2, height / 2});
    // Drops the current point; otherwise cairo would join it to the first arc with a line. Shapes
    // already in the path are kept.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void BevelRect(cairo_t* cr, double x, double y, double width, double height, double cut) {
    // At the limit the cuts meet: in a 40 x 20 box a cut of 15 becomes 10, and the left and right
    // sides shrink to points.
    cut = std::min({cut, width / 2, height / 2});
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + cut, y);
    cairo_line_to(cr, x + width - cut, y);
    cairo_line_to(cr, x + width, y + cut);
    cairo_line_to(cr, x + width, y + height - cut);
    cairo_line_to(cr, x + width - cut, y + height);
    cairo_line_to(cr, x + cut, y + height);
    cairo_line_to(cr, x, y + height - cut);
    cairo_line_to(cr, x, y + cut);
    cairo_close_path(cr);
}

namespace {

// Hands back the pattern it was given so that creation and stops fit in one expression; the caller
// still has to destroy it.
cairo_pattern_t* WithStops(cairo_pattern_t* pattern, const std::vector<Stop>& stops) {
    for (const Stop& s : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
    }
    return pattern;
}

// The caller owns the returned layout and releases it with g_object_unref. The layout copies the
// font description and takes its own reference to the attributes, so both are released here.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, style.family.c_str());
    // Pango counts 1024 units to the pixel, so 16 pixels are passed as 16384; an absolute size
    // does not depend on the font resolution.
    pango_font_description_set_absolute_size(font, style.pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (style.letterSpacing != 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(
            attributes, pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

void LayoutSize(PangoLayout* layout, double& width, double& height) {
    PangoRectangle ink;
    PangoRectangle logical;
    // The logical box covers the full line height, so captions in one font centre alike whether or
    // not their letters have descenders. The ink box would shift them.
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    width = logical.width;
    height = logical.height;
}

// The layout with its top left at (x, y), over its shadow when the style has one.
void ShowLayout(cairo_t* cr, PangoLayout* layout, double x, double y, const TextStyle& style) {
    if (style.shadow) {
        cairo_move_to(cr, x + 1, y + 1.5);
        SetColour(cr, style.shadowColour);
        pango_cairo_show_layout(cr, layout);
    }
    cairo_move_to(cr, x, y);
    SetColour(cr, style.colour);
    pango_cairo_show_layout(cr, layout);
}

}  // namespace

// Past the two end points cairo continues the end colours, so the whole path is covered. The
// context holds its own reference to the pattern, which is why it can be destroyed here.
void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const std::vector<Stop>& stops) {
    cairo_pattern_t* pattern = WithStops(cairo_pattern_create_linear(x0, y0, x1, y1), stops);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// The inner circle has radius 0, so offset 0 is the centre and offset 1 the rim.
void FillRadial(cairo_t* cr, double cx, double cy, double radius, const std::vector<Stop>& stops) {
    cairo_pattern_t* pattern = WithStops(cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius), stops);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void StrokeLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const std::vector<Stop>& stops,
                  double width) {
    cairo_pattern_t* pattern = WithStops(cairo_pattern_create_linear(x0, y0, x1, y1), stops);
    cairo_set_source(cr, pattern);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_pattern_destroy(pattern);
}

void DrawCentredText(cairo_t* cr, const std::string& text, double x, double y, double width, double height,
                     const TextStyle& style) {
    PangoLayout* layout = MakeLayout(cr, text, style);
    double textWidth = 0;
    double textHeight = 0;
    LayoutSize(layout, textWidth, textHeight);
    // The spare space is halved: text 60 wide in a box of 100 starts 20 from the left. Text larger
    // than the box gets a negative offset and sticks out equally on both sides, unclipped.
    ShowLayout(cr, layout, x + (width - textWidth) / 2, y + (height - textHeight) / 2, style);
    g_object_unref(layout);
}

double DrawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style) {
    PangoLayout* layout = MakeLayout(cr, text, style);
    double textWidth = 0;
    double textHeight = 0;
    LayoutSize(layout, textWidth, textHeight);
    ShowLayout(cr, layout, x, y, style);
    g_object_unref(layout);
    return textWidth;
}

void DrawGradientTitle(cairo_t* cr, const std::string& text, double x, double y, double width, double height,
                       const TextStyle& style, const std::vector<Stop>& stops) {
    PangoLayout* layout = MakeLayout(cr, text, style);
    double textWidth = 0;
    double textHeight = 0;
    LayoutSize(layout, textWidth, textHeight);
    const double left = x + (width - textWidth) / 2;
    const double top = y + (height - textHeight) / 2;
    // A soft dark halo, then an outline, then the gradient face.
    for (int i = 3; i >= 1; --i) {
        // Strokes 9, 6 and 3 wide lie over each other, so the halo is darkest beside the letters,
        // where three layers of 0.18 add up to about 0.45 opacity.
        cairo_move_to(cr, left, top + 2);
        pango_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, i * 3.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, left, top);
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgba(cr, 0.12, 0.07, 0.02, 0.9);
    // Keeps the letter path for the gradient fill, which then covers the inner half of the
    // outline.
    cairo_stroke_preserve(cr);
    FillLinear(cr, 0, top, 0, top + textHeight, stops);
    g_object_unref(layout);
}

// One generator runs through the pixels row by row, so the same seed, amount and size repeat the
// same pattern with the same standard library. The amount must not be negative.
void Grain(Canvas& canvas, double amount, uint32_t seed) {
    cairo_surface_t* surface = canvas.surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-amount, amount);
    for (int y = 0; y < canvas.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < canvas.Width(); ++x) {
            // The cast cuts toward zero, so an amount of 4 gives about -3 to 3. All three channels
            // move by the same delta, which keeps the noise free of colour.
            const int delta = static_cast<int>(noise(random));
            uint32_t pixel = row[x];
            uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                int channel = static_cast<int>((pixel >> shift) & 0xFF) + delta;
                // Clamping before the shift keeps a channel from spilling into its neighbour: 254
                // + 3 is stored as 255.
                out |= static_cast<uint32_t>(std::clamp(channel, 0, 255)) << shift;
            }
            row[x] = (pixel & 0xFF000000) | out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace art
