#pragma once
// The suite's look, shared by the three programs' artwork: the night scene behind the windows,
// framed panels, plate buttons in four states, round icon buttons and their glyphs, and the
// writer that names every picture after its program and resource id.
#include <functional>
#include <string>

#include "assets/generator/Canvas.h"

namespace art {

enum class State { Normal, Hover, Pressed, Disabled };

struct Palette {
    Colour top, bottom, border, rim, caption;
};
Palette GoldPalette();
Palette SteelPalette();
Palette CrimsonPalette();

// Writes `<folder>/<program>/<id>.png`.
class Output {
public:
    explicit Output(std::string folder) : folder_(std::move(folder)) {}
    // A picture: pure white pixels are nudged off white, so they never read as holes.
    bool Picture(const std::string& program, int id, Canvas& canvas);
    // A picture whose pure white pixels are holes on purpose (window backgrounds with a shape).
    bool PictureWithHoles(const std::string& program, int id, Canvas& canvas);
    bool Mask(const std::string& program, int id, Canvas& canvas);
    int Failures() const { return failures_; }

private:
    bool Write(const std::string& program, int id, Canvas& canvas);
    std::string folder_;
    int failures_ = 0;
};

struct SceneOptions {
    uint32_t seed = 7;
    double moonX = 0.72, moonY = 0.22;
    double horizon = 0.62;  // of the height
    bool castle = true;
};
// A moonlit mountain range with a castle, mist and a vignette.
void PaintNightScene(Canvas& canvas, const SceneOptions& options);
// A dark translucent panel with a gold hairline frame and corner studs.
void DrawPanel(cairo_t* cr, double x, double y, double width, double height);
// A parchment sheet with a dark frame (message boxes, whose texts are dark).
void DrawParchment(cairo_t* cr, double x, double y, double width, double height, double radius);
// An engraved gold rule with a diamond in the middle.
void DrawRule(cairo_t* cr, double x, double y, double width);

// The plate button shape (bevelled corners) in a width × height box.
void PlatePath(cairo_t* cr, double width, double height);
// Draws the plate over what the canvas holds (the background under the button).
void DrawPlate(Canvas& canvas, const Palette& palette, State state, const std::string& caption,
               int captionSize);
Canvas PlateMask(int width, int height);

using Glyph = std::function<void(cairo_t* cr, double cx, double cy, double size, const Colour& colour)>;
// A round icon button over what the canvas holds.
void DrawMedallion(Canvas& canvas, State state, const Glyph& glyph);
Canvas MedallionMask(int width, int height);

namespace glyph {
void Close(cairo_t* cr, double cx, double cy, double size, const Colour& colour);
void Minimise(cairo_t* cr, double cx, double cy, double size, const Colour& colour);
void Letter(cairo_t* cr, const std::string& text, const std::string& family, double cx, double cy,
            double size, const Colour& colour);
void Play(cairo_t* cr, double cx, double cy, double size, const Colour& colour);
void Note(cairo_t* cr, double cx, double cy, double size, const Colour& colour);
void Alien(cairo_t* cr, double cx, double cy, double size, const Colour& colour);
void Pad(cairo_t* cr, double cx, double cy, double size, const Colour& colour);
void Repair(cairo_t* cr, double cx, double cy, double size, const Colour& colour);
void Tick(cairo_t* cr, double cx, double cy, double size, const Colour& colour);
}  // namespace glyph

// A small emblem: a shield with the game's initial (window and tray icon).
void DrawEmblem(Canvas& canvas);

}  // namespace art
