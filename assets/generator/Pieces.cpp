/*
 * Paints the shared artwork with cairo and saves finished canvases as numbered PNG files. The
 * scene fills a whole canvas, panels, sheets and rules are added at given places, and a plate or
 * medallion covers a canvas that already holds the background of one button. Later layers cover
 * earlier ones, so the order of calls decides what is seen. Random details come from fixed or
 * given seeds, which keeps the pictures repeatable. Pure white means a hole in a window picture,
 * so the writer has separate ways for pictures that may contain it and those that may not.
 */
#include "assets/generator/Pieces.h"

#include <sys/stat.h>

#include <cmath>
#include <random>

namespace art {

// The values follow the order of the fields: top, bottom, border, rim, caption. All five have the
// same type, so a swapped pair would still compile.
Palette GoldPalette() {
    return Palette{Hex(0xE9BE68), Hex(0x8C5A1E), Hex(0xF8DFA0), Hex(0x3A2308), Hex(0x2A1606)};
}
Palette SteelPalette() {
    return Palette{Hex(0x434862), Hex(0x1B1D2A), Hex(0xB79A62), Hex(0x0A0A12), Hex(0xEFE3C6)};
}
Palette CrimsonPalette() {
    return Palette{Hex(0xA8323A), Hex(0x4C0E16), Hex(0xE9B070), Hex(0x1C0406), Hex(0xF8E8D0)};
}

// Failures are counted as well as returned, so a caller can draw a whole set, ignore the single
// results and ask for the total at the end.
bool Output::Write(const std::string& program, int id, Canvas& canvas) {
    const std::string folder = folder_ + "/" + program;
    // The results are ignored because the folders usually exist after the first picture. If one
    // really can't be made, saving fails below and is counted there. Only these two levels are
    // created, so the parent of the output folder must exist.
    mkdir(folder_.c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    if (!canvas.SavePng(folder + "/" + std::to_string(id) + ".png")) {
        ++failures_;
        return false;
    }
    return true;
}

// The clamp changes the caller's canvas, not a copy, so anything drawn from that canvas later
// starts from the clamped pixels.
bool Output::Picture(const std::string& program, int id, Canvas& canvas) {
    canvas.ClampWhite();
    return Write(program, id, canvas);
}

// Leaves white alone. A caller who wants holes only in chosen places clamps first and paints the
// holes afterwards.
bool Output::PictureWithHoles(const std::string& program, int id, Canvas& canvas) {
    return Write(program, id, canvas);
}

// Skips the clamp, so pure white in a mask reaches the file unchanged.
bool Output::Mask(const std::string& program, int id, Canvas& canvas) {
    return Write(program, id, canvas);
}

namespace {

// A jagged ridge from left to right as a closed path down to the bottom edge.
void RidgePath(cairo_t* cr, double width, double height, double base, double roughness,
               std::mt19937& random) {
    // A random walk with a pull back to the base line. With base 500 and roughness 10, a step of
    // 0.5 gives 505, and the pull of 8% brings it to 504.6. The pull keeps the drift within 11.5
    // times the roughness, however wide the picture is.
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    cairo_move_to(cr, 0, height);
    double y = base;
    for (double x = 0; x <= width + 20; x += 14) {
        y += step(random) * roughness;
        y += (base - y) * 0.08;
        cairo_line_to(cr, x, y);
    }
    // The last ridge point lies more than 6 past the right edge, so the slanted closing side stays
    // out of sight. The path is left for the caller to fill.
    cairo_line_to(cr, width, height);
    cairo_close_path(cr);
}

// Tower sizes are in units that the scale turns into pixels, measured from the left end and up
// from the ground line.
void Castle(cairo_t* cr, double x, double ground, double scale) {
    cairo_set_source_rgb(cr, 0.035, 0.035, 0.06);
    struct Tower {
        double dx, width, height;
    };
    const Tower towers[] = {{0, 18, 70},  {22, 30, 48},  {56, 16, 96},
                            {76, 34, 56}, {114, 20, 78}, {138, 26, 40}};
    for (const Tower& t : towers) {
        const double left = x + t.dx * scale;
        const double w = t.width * scale;
        const double top = ground - t.height * scale;
        // The extra 4 pixels sink the foot into the ground, so no gap shows under a tower.
        cairo_rectangle(cr, left, top, w, ground - top + 4);
        cairo_fill(cr);
        // The roof overhangs the wall by 2 units on each side and rises 1.1 times the tower's
        // width.
        cairo_move_to(cr, left - 2 * scale, top);
        cairo_line_to(cr, left + w / 2, top - w * 1.1);
        cairo_line_to(cr, left + w + 2 * scale, top);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    // Lit windows.
    std::mt19937 random(11);
    // The windows have a generator of their own with a fixed seed, so they keep their pattern
    // whatever the scene's seed is and take no numbers from its sequence.
    std::uniform_real_distribution<double> u(0, 1);
    for (const Tower& t : towers) {
        for (int i = 0; i < 3; ++i) {
            // Each tower has three chances of a window and skips each with probability 0.45, so
            // some towers may stay dark.
            if (u(random) < 0.45) {
                continue;
            }
            // Windows start between 0.3 and 0.7 of the width and 0.25 and 0.85 of the height,
            // which keeps them off the walls' edges. In the narrowest tower, 16 wide, the
            // rightmost window ends at 11.2 + 2.2 = 13.4.
            const double wx = x + (t.dx + t.width * (0.3 + 0.4 * u(random))) * scale;
            const double wy = ground - t.height * scale * (0.25 + 0.6 * u(random));
            cairo_rectangle(cr, wx, wy, 2.2 * scale, 3.6 * scale);
            FillRadial(cr, wx + 1, wy + 2, 6 * scale, {{0, Hex(0xFFC46A)}, {1, Hex(0xC26A1A, 0.9)}});
        }
    }
}

}  // namespace

// One generator serves the stars first and the ridges after them. Adding or removing a draw among
// the stars therefore changes the shape of every ridge for the same seed.
void PaintNightScene(Canvas& canvas, const SceneOptions& o) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    std::mt19937 random(o.seed);
    std::uniform_real_distribution<double> u(0, 1);

    cairo_rectangle(cr, 0, 0, w, h);
    // The horizon is a fraction of the height. It has to lie between 0.40 and 0.95 for the stops
    // to keep this order; the default 0.62 puts them at 0.57 and 0.67.
    FillLinear(cr, 0, 0, 0, h,
               {{0, Hex(0x07080F)},
                {0.35, Hex(0x151430)},
                {o.horizon - 0.05, Hex(0x3A2440)},
                {o.horizon + 0.05, Hex(0x5A2E30)},
                {1, Hex(0x0B0A10)}});

    // Stars, fewer towards the horizon.
    for (int i = 0; i < static_cast<int>(w * h / 2600); ++i) {
        // The number of stars follows the area: 1280 × 720 gives 354.
        const double sx = u(random) * w;
        // The power crowds the stars towards the top: a draw of 0.5 lands only 0.33 of the way
        // down to the horizon.
        const double sy = std::pow(u(random), 1.6) * h * o.horizon;
        const double r = 0.4 + u(random) * 1.1;
        // The disc ends where its gradient reaches zero, so a star has a soft edge.
        cairo_arc(cr, sx, sy, r * 2.5, 0, 2 * M_PI);
        FillRadial(cr, sx, sy, r * 2.5, {{0, Hex(0xFFF4DA, 0.9 * u(random))}, {1, Hex(0xFFF4DA, 0)}});
    }

    // The moon and its halo.
    const double mx = o.moonX * w;
    const double my = o.moonY * h;
    // Sizes follow the height: at 720 the moon's radius is 50.4 and its halo reaches 302.4.
    const double mr = h * 0.07;
    cairo_arc(cr, mx, my, mr * 6, 0, 2 * M_PI);
    FillRadial(cr, mx, my, mr * 6,
               {{0, Hex(0xBFA8E8, 0.35)}, {0.4, Hex(0x6A4E9A, 0.12)}, {1, Hex(0x000000, 0)}});
    cairo_arc(cr, mx, my, mr, 0, 2 * M_PI);
    // The light's centre is moved up and left. A radius of 1.4 still takes the gradient almost to
    // the far edge, which is about 1.42 moon radii away.
    FillRadial(cr, mx - mr * 0.3, my - mr * 0.3, mr * 1.4, {{0, Hex(0xFBF3E2)}, {1, Hex(0xCBB9A0)}});
    // Seas on the moon's face.
    const double seas[][3] = {{-0.3, -0.2, 0.28}, {0.25, 0.1, 0.22}, {-0.05, 0.4, 0.16}, {0.3, -0.35, 0.12}};
    // Offsets and sizes are in moon radii. The first sea reaches furthest, 0.36 + 0.28 × 1.6 =
    // 0.81, so all of them stay on the disc.
    for (const auto& sea : seas) {
        const double sx = mx + sea[0] * mr;
        const double sy = my + sea[1] * mr;
        cairo_arc(cr, sx, sy, sea[2] * mr * 1.6, 0, 2 * M_PI);
        FillRadial(cr, sx, sy, sea[2] * mr * 1.6, {{0, Hex(0x8A7C6A, 0.30)}, {1, Hex(0x8A7C6A, 0)}});
    }

    // Ember glow along the horizon.
    cairo_rectangle(cr, 0, h * (o.horizon - 0.25), w, h * 0.4);
    // Both ends are transparent and match the rectangle, so the band has no visible edge. The peak
    // at 0.7 lies 0.03 of the height below the horizon.
    FillLinear(cr, 0, h * (o.horizon - 0.25), 0, h * (o.horizon + 0.15),
               {{0, Hex(0xB0482A, 0)}, {0.7, Hex(0xC0582A, 0.28)}, {1, Hex(0x000000, 0)}});

    // Three ridges, far to near.
    const Colour ridges[] = {Hex(0x2A2140), Hex(0x1A1528), Hex(0x0D0B14)};
    // The three arrays are read with the same index and must stay in step.
    const double bases[] = {o.horizon - 0.08, o.horizon + 0.02, o.horizon + 0.14};
    const double rough[] = {9, 14, 18};
    for (int i = 0; i < 3; ++i) {
        // Roughness is given for a height of 720 and scaled, so the skyline keeps its character at
        // other sizes.
        RidgePath(cr, w, h, h * bases[i], rough[i] * h / 720, random);
        SetColour(cr, ridges[i]);
        cairo_fill(cr);
        // The castle is drawn after the far ridge and before the middle one, which then covers the
        // foot of the crag. The crag takes the middle ridge's colour so that the two merge.
        if (i == 0 && o.castle) {
            // The castle stands on a crag that rises from the middle ridge.
            const double scale = h / 720.0 * 1.15;
            const double left = w * 0.55;
            const double ground = h * (bases[1] - 0.06);
            cairo_move_to(cr, left - 60 * scale, h * bases[1] + 30 * scale);
            cairo_curve_to(cr, left - 20 * scale, ground + 10 * scale, left - 10 * scale, ground, left,
                           ground);
            // The flat top is 170 units long, enough for the castle, whose last tower ends at 138
            // + 26 = 164.
            cairo_line_to(cr, left + 170 * scale, ground);
            cairo_curve_to(cr, left + 190 * scale, ground, left + 200 * scale, ground + 20 * scale,
                           left + 250 * scale, h * bases[1] + 30 * scale);
            cairo_close_path(cr);
            SetColour(cr, ridges[1]);
            cairo_fill(cr);
            Castle(cr, left, ground + 2, scale);
        }
        // Mist between ridges.
        cairo_rectangle(cr, 0, h * (bases[i] - 0.04), w, h * 0.12);
        // Mist fades out at both edges of its band. The next ridge is painted over it, so it seems
        // to lie behind that ridge.
        FillLinear(cr, 0, h * (bases[i] - 0.04), 0, h * (bases[i] + 0.08),
                   {{0, Hex(0x8C7AA8, 0)}, {0.5, Hex(0x8C7AA8, 0.10)}, {1, Hex(0x8C7AA8, 0)}});
    }

    // Vignette.
    cairo_rectangle(cr, 0, 0, w, h);
    // Darkening starts 0.35 of the height from the centre. At 1280 × 720 it runs from 252 to 960,
    // and as the furthest corner is about 753 away, the full 0.65 is never reached.
    cairo_pattern_t* vignette =
        cairo_pattern_create_radial(w * 0.5, h * 0.45, h * 0.35, w * 0.5, h * 0.45, std::max(w, h) * 0.75);
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0, 0.65);
    cairo_set_source(cr, vignette);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this only gives up the one from its
    // creation.
    cairo_pattern_destroy(vignette);
    // Runs last, so it works on the finished picture with the vignette included.
    Grain(canvas, 3.0, o.seed);
}

// Saving and restoring keeps the colours and line widths set here from leaking into the caller's
// later drawing.
void DrawPanel(cairo_t* cr, double x, double y, double width, double height) {
    cairo_save(cr);
    RoundedRect(cr, x, y, width, height, 6);
    FillLinear(cr, 0, y, 0, y + height, {{0, Hex(0x12131F, 0.82)}, {1, Hex(0x07070D, 0.9)}});
    // The half-pixel inset lets the 1-wide frame fill whole pixels; the fainter line after it sits
    // 3 further in.
    RoundedRect(cr, x + 0.5, y + 0.5, width - 1, height - 1, 6);
    StrokeLinear(cr, 0, y, 0, y + height,
                 {{0, Hex(0xD8B26A, 0.9)}, {0.5, Hex(0x7A5A2A, 0.8)}, {1, Hex(0xC49A50, 0.9)}}, 1.0);
    RoundedRect(cr, x + 3.5, y + 3.5, width - 7, height - 7, 4);
    SetColour(cr, Hex(0xC8A060, 0.18));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Each stud is centred 1 inside its corner and reaches 4 each way, so it sticks out 3 beyond
    // the panel. Callers need that much room around it.
    for (double cx : {x + 1, x + width - 1}) {
        for (double cy : {y + 1, y + height - 1}) {
            cairo_move_to(cr, cx, cy - 4);
            cairo_line_to(cr, cx + 4, cy);
            cairo_line_to(cr, cx, cy + 4);
            cairo_line_to(cr, cx - 4, cy);
            cairo_close_path(cr);
            SetColour(cr, Hex(0xE8C888));
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Works from the outside in: dark frame, gold edge, sheet, then a faint line on the sheet. Width
// and height must be more than 22, or the innermost rectangle has no size left.
void DrawParchment(cairo_t* cr, double x, double y, double width, double height, double radius) {
    cairo_save(cr);
    RoundedRect(cr, x, y, width, height, radius);
    FillLinear(cr, 0, y, 0, y + height, {{0, Hex(0x2A1E14)}, {1, Hex(0x120C08)}});
    RoundedRect(cr, x + 0.5, y + 0.5, width - 1, height - 1, radius);
    StrokeLinear(cr, 0, y, 0, y + height, {{0, Hex(0xF0CE86)}, {1, Hex(0x8A6128)}}, 1.0);
    const double inset = 7;
    RoundedRect(cr, x + inset, y + inset, width - 2 * inset, height - 2 * inset, radius * 0.6);
    cairo_pattern_t* sheet = cairo_pattern_create_radial(x + width / 2, y + height * 0.45, 10, x + width / 2,
                                                         y + height * 0.45, width * 0.62);
    cairo_pattern_add_color_stop_rgb(sheet, 0, 0.98, 0.94, 0.84);
    cairo_pattern_add_color_stop_rgb(sheet, 0.7, 0.91, 0.84, 0.68);
    cairo_pattern_add_color_stop_rgb(sheet, 1, 0.76, 0.64, 0.46);
    cairo_set_source(cr, sheet);
    // Keeps the path after the fill, so the same outline can be stroked as the sheet's border.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sheet);
    SetColour(cr, Hex(0x7A5326));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    RoundedRect(cr, x + inset + 4, y + inset + 4, width - 2 * inset - 8, height - 2 * inset - 8,
                radius * 0.4);
    SetColour(cr, Hex(0x9A7240, 0.45));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawRule(cairo_t* cr, double x, double y, double width) {
    cairo_save(cr);
    cairo_move_to(cr, x, y + 0.5);
    cairo_line_to(cr, x + width, y + 0.5);
    // The gradient runs along the line and is transparent at both ends, so the rule fades out and
    // needs no end caps.
    StrokeLinear(cr, x, 0, x + width, 0,
                 {{0, Hex(0xC8A060, 0)}, {0.5, Hex(0xC8A060, 0.95)}, {1, Hex(0xC8A060, 0)}}, 1.0);
    const double cx = x + width / 2;
    cairo_move_to(cr, cx, y - 4);
    cairo_line_to(cr, cx + 5, y + 0.5);
    cairo_line_to(cr, cx, y + 5);
    cairo_line_to(cr, cx - 5, y + 0.5);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xE2BE78));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Corners are cut by a quarter of the height but at most 9: a height of 24 gives 6, and from 36
// upwards it stays 9. The path starts at the origin, so callers move the context first, and it is
// neither filled nor stroked here.
void PlatePath(cairo_t* cr, double width, double height) {
    BevelRect(cr, 0, 0, width, height, std::min(9.0, height / 4));
}

// Uses the same path as the plate's rim, so mask and picture agree along the bevelled corners.
Canvas PlateMask(int width, int height) {
    return MakeMask(width, height, [&](cairo_t* cr) { PlatePath(cr, width, height); });
}

// The plate fills the whole canvas, which must already hold the background: it stays visible
// outside the cut corners. Layers go on as rim, body, sheen, border, hover glow and caption.
void DrawPlate(Canvas& canvas, const Palette& palette, State state, const std::string& caption,
               int captionSize) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    Colour top = palette.top;
    Colour bottom = palette.bottom;
    Colour border = palette.border;
    Colour text = palette.caption;
    double shift = 0;
    const Colour grey = Hex(0x4A4A52);
    switch (state) {
        case State::Normal:
            break;
        case State::Hover:
            top = Mix(top, Hex(0xFFFFFF), 0.18);
            bottom = Mix(bottom, Hex(0xFFE0A0), 0.12);
            break;
        case State::Pressed:
            // Sunk: darker, with the light at the bottom.
            top = Mix(palette.bottom, Hex(0x000000), 0.2);
            // Reads the palette and not the local top, which the line before has already replaced.
            // Top and bottom thus change places, and the shift moves the caption 1 right and down
            // with the sunken plate.
            bottom = Mix(palette.top, Hex(0x000000), 0.3);
            shift = 1;
            break;
        case State::Disabled:
            top = Mix(top, grey, 0.8);
            bottom = Mix(bottom, Hex(0x202024), 0.8);
            border = Mix(border, grey, 0.75);
            text = Mix(text, Hex(0x8A8A90), 0.7);
            break;
    }
    cairo_save(cr);
    PlatePath(cr, w, h);
    SetColour(cr, palette.rim);
    cairo_fill(cr);
    cairo_translate(cr, 1, 1);
    PlatePath(cr, w - 2, h - 2);
    // The two close stops around the middle make a crease across the plate where a plain gradient
    // would look flat.
    FillLinear(cr, 0, 0, 0, h,
               {{0, top}, {0.48, Mix(top, bottom, 0.55)}, {0.52, Mix(top, bottom, 0.7)}, {1, bottom}});
    // Sheen on the upper half.
    if (state != State::Pressed && state != State::Disabled) {
        cairo_rectangle(cr, 2, 2, w - 6, h * 0.42);
        FillLinear(cr, 0, 0, 0, h * 0.45, {{0, Hex(0xFFFFFF, 0.22)}, {1, Hex(0xFFFFFF, 0.02)}});
    }
    // Adds to the earlier move, 2.5 in total, and the size shrinks by 5, so the border keeps the
    // same distance on all sides.
    cairo_translate(cr, 1.5, 1.5);
    PlatePath(cr, w - 5, h - 5);
    SetColour(cr, Colour{border.r, border.g, border.b, state == State::Pressed ? 0.55 : 0.85});
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The moves are undone by now, so these are canvas coordinates again. The glow fades to
    // nothing at half the width, which hides the ends of the strip.
    if (state == State::Hover) {
        cairo_save(cr);
        cairo_rectangle(cr, 4, h - 6, w - 8, 4);
        FillRadial(cr, w / 2, h - 2, w / 2, {{0, Hex(0xFFE7A8, 0.45)}, {1, Hex(0xFFE7A8, 0)}});
        cairo_restore(cr);
    }
    if (!caption.empty()) {
        TextStyle style;
        style.pixelSize = captionSize;
        style.letterSpacing = captionSize * 0.08;
        style.colour = text;
        // Adds up the three channels to choose a shadow that contrasts with the caption. Gold's
        // caption sums to about 0.27 and gets a light one; steel's, about 2.6, gets a dark one.
        const bool darkText = text.r + text.g + text.b < 1.2;
        style.shadowColour = darkText ? Hex(0xFFF2C8, 0.45) : Hex(0x000000, 0.8);
        DrawCentredText(cr, caption, shift, shift, w, h, style);
    }
}

// The circle is half a pixel larger in radius than the drawn disc, so the disc's smoothed edge
// falls inside the mask. At 37 × 36 that is 18 against 17.5.
Canvas MedallionMask(int width, int height) {
    return MakeMask(width, height, [&](cairo_t* cr) {
        const double r = std::min(width, height) / 2.0;
        cairo_arc(cr, width / 2.0, height / 2.0, r, 0, 2 * M_PI);
    });
}

// Draws a dark disc, a shaded disc, a gold ring and the glyph. Disabled looks the same as normal
// here, as no choice below tests for it.
void DrawMedallion(Canvas& canvas, State state, const Glyph& drawGlyph) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const double cx = w / 2;
    const double cy = h / 2;
    const double r = std::min(w, h) / 2 - 0.5;
    const bool lit = state == State::Hover || state == State::Pressed;
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColour(cr, Hex(0x050508));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
    FillRadial(cr, cx, cy - r * 0.4, r * 1.6,
               lit ? std::vector<Stop>{{0, Hex(0x5A3E22)}, {1, Hex(0x1A120C)}}
                   : std::vector<Stop>{{0, Hex(0x2E2C40)}, {1, Hex(0x0E0E16)}});
    // The ring is 1.4 wide around r - 1.5, so it stays within the dark disc and leaves a thin dark
    // rim outside.
    cairo_arc(cr, cx, cy, r - 1.5, 0, 2 * M_PI);
    StrokeLinear(
        cr, 0, cy - r, 0, cy + r,
        {{0, Hex(lit ? 0xFFE3A0 : 0xE0BE78)}, {0.5, Hex(0x8A6428)}, {1, Hex(lit ? 0xF0C878 : 0xB89050)}},
        1.4);
    cairo_restore(cr);
    const Colour colour = state == State::Pressed ? Hex(0xFFD88A)
                          : state == State::Hover ? Hex(0xFFF0D0)
                                                  : Hex(0xE6D6B4);
    // Glyphs change the colour, line width and line caps without putting them back, so they are
    // wrapped here. They get the disc's radius as their size and scale all their parts from it.
    cairo_save(cr);
    drawGlyph(cr, cx + (state == State::Pressed ? 0.5 : 0), cy + (state == State::Pressed ? 0.5 : 0), r,
              colour);
    cairo_restore(cr);
}

namespace glyph {

// The line is never thinner than 1.6, which takes effect for sizes under 10 and keeps the cross
// readable on small buttons.
void Close(cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
    const double d = size * 0.38;
    cairo_move_to(cr, cx - d, cy - d);
    cairo_line_to(cr, cx + d, cy + d);
    cairo_move_to(cr, cx + d, cy - d);
    cairo_line_to(cr, cx - d, cy + d);
    SetColour(cr, colour);
    cairo_set_line_width(cr, std::max(1.6, size * 0.16));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void Minimise(cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
    const double d = size * 0.4;
    cairo_move_to(cr, cx - d, cy);
    cairo_line_to(cr, cx + d, cy);
    SetColour(cr, colour);
    cairo_set_line_width(cr, std::max(1.6, size * 0.16));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Centres the text in a square of twice the size around the given point. The pixel size is cut to
// a whole number: 17.5 × 1.15 = 20.125 becomes 20.
void Letter(cairo_t* cr, const std::string& text, const std::string& family, double cx, double cy,
            double size, const Colour& colour) {
    TextStyle style;
    style.family = family;
    style.pixelSize = static_cast<int>(size * 1.15);
    style.colour = colour;
    style.shadow = false;
    DrawCentredText(cr, text, cx - size, cy - size, size * 2, size * 2, style);
}

void Play(cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
    RoundedRect(cr, cx - size * 0.6, cy - size * 0.42, size * 1.2, size * 0.84, size * 0.22);
    SetColour(cr, colour);
    cairo_fill(cr);
    // The triangle is painted over the badge in a fixed dark colour, not cut out, so it stays the
    // same in every button state.
    cairo_move_to(cr, cx - size * 0.16, cy - size * 0.22);
    cairo_line_to(cr, cx + size * 0.26, cy);
    cairo_line_to(cr, cx - size * 0.16, cy + size * 0.22);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x18141C));
    cairo_fill(cr);
}

void Note(cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
    SetColour(cr, colour);
    cairo_set_line_width(cr, size * 0.16);
    cairo_move_to(cr, cx + size * 0.05, cy + size * 0.3);
    cairo_line_to(cr, cx + size * 0.05, cy - size * 0.5);
    cairo_curve_to(cr, cx + size * 0.1, cy - size * 0.25, cx + size * 0.35, cy - size * 0.2, cx + size * 0.45,
                   cy - size * 0.22);
    // Stroking also clears the path. Without that the arc below would be joined to the end of the
    // tail by a line.
    cairo_stroke(cr);
    cairo_arc(cr, cx - size * 0.17, cy + size * 0.3, size * 0.24, 0, 2 * M_PI);
    cairo_fill(cr);
}

void Alien(cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
    SetColour(cr, colour);
    cairo_save(cr);
    cairo_translate(cr, cx, cy + size * 0.12);
    cairo_scale(cr, 1.0, 0.68);
    cairo_arc(cr, 0, 0, size * 0.52, 0, 2 * M_PI);
    // Restored before the fill: the path keeps the squashed shape it was built with, while the
    // scale no longer affects what follows.
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_arc(cr, cx + size * 0.28, cy - size * 0.5, size * 0.11, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, size * 0.07);
    // The antenna starts inside the head and ends at the centre of its knob, so no gaps show at
    // either end.
    cairo_move_to(cr, cx, cy - size * 0.2);
    cairo_line_to(cr, cx + size * 0.08, cy - size * 0.52);
    cairo_line_to(cr, cx + size * 0.28, cy - size * 0.5);
    cairo_stroke(cr);
    SetColour(cr, Hex(0x18141C));
    for (double dx : {-0.2, 0.2}) {
        cairo_arc(cr, cx + size * dx, cy + size * 0.06, size * 0.08, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void Pad(cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
    SetColour(cr, colour);
    // The corner radius of 0.3 is close to half the height, 0.36, which gives the body almost
    // round ends.
    RoundedRect(cr, cx - size * 0.55, cy - size * 0.34, size * 1.1, size * 0.72, size * 0.3);
    cairo_fill(cr);
    SetColour(cr, Hex(0x18141C));
    for (double dx : {-0.2, 0.2}) {
        cairo_arc(cr, cx + size * dx, cy, size * 0.1, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void Repair(cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
    SetColour(cr, colour);
    const double r = size * 0.42;
    cairo_set_line_width(cr, size * 0.14);
    // Angles grow clockwise because y points down. The arc covers three quarters of a circle and
    // leaves the gap on the right for the arrowhead.
    cairo_arc(cr, cx, cy, r, M_PI * 0.15, M_PI * 1.65);
    cairo_stroke(cr);
    // Finds the arc's end to place the arrowhead there. For a size of 18 it is about 3.4 right of
    // and 6.7 above the centre.
    const double ax = cx + r * std::cos(M_PI * 1.65);
    const double ay = cy + r * std::sin(M_PI * 1.65);
    cairo_move_to(cr, ax + size * 0.22, ay - size * 0.02);
    cairo_line_to(cr, ax - size * 0.08, ay - size * 0.2);
    cairo_line_to(cr, ax - size * 0.02, ay + size * 0.18);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Tick(cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
    cairo_move_to(cr, cx - size * 0.42, cy);
    cairo_line_to(cr, cx - size * 0.1, cy + size * 0.34);
    cairo_line_to(cr, cx + size * 0.48, cy - size * 0.42);
    SetColour(cr, colour);
    cairo_set_line_width(cr, std::max(1.8, size * 0.2));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Rounds the corner where the two strokes meet, to match the round ends.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

}  // namespace glyph

// Shield points are fractions of the canvas, so one outline serves any icon size. The backdrop is
// filled first and covers everything the canvas held.
void DrawEmblem(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    FillRadial(cr, w / 2, h / 2, w * 0.7, {{0, Hex(0x2A2240)}, {1, Hex(0x0A0A12)}});
    cairo_move_to(cr, w * 0.5, h * 0.06);
    cairo_line_to(cr, w * 0.9, h * 0.2);
    cairo_curve_to(cr, w * 0.9, h * 0.62, w * 0.72, h * 0.82, w * 0.5, h * 0.95);
    cairo_curve_to(cr, w * 0.28, h * 0.82, w * 0.1, h * 0.62, w * 0.1, h * 0.2);
    cairo_close_path(cr);
    cairo_save(cr);
    FillLinear(cr, 0, 0, 0, h, {{0, Hex(0xF2CF80)}, {1, Hex(0x8A5A1E)}});
    cairo_restore(cr);
    TextStyle style;
    style.pixelSize = static_cast<int>(h * 0.55);
    style.colour = Hex(0x1E1208);
    style.shadowColour = Hex(0xFFF0C0, 0.5);
    // The box is raised by 3% of the height, because the shield is wider at the top and a letter
    // in the exact middle would look low.
    DrawCentredText(cr, "V", 0, -h * 0.03, w, h, style);
}

}  // namespace art
