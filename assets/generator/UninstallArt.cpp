// The uninstaller: its shaped 760 × 424 window, buttons, progress bar and message box.
#include "assets/generator/Programs.h"

namespace art {
namespace {

// Paints the uninstaller's pictures and hands each to the Output under the program's name and a
// numeric id. DrawUninstallArt paints the window once, and its buttons, glyph buttons and progress
// trough are all made from that canvas, so they carry the background of the spot they are placed
// on. The message box has a night scene of its own and supplies the background for its own button.
// WindowShape gives the window and the message box the same rounded corners, both for their
// borders and for their masks.
const std::string kProgram = "uninstall";

void WindowShape(cairo_t* cr, double width, double height) {
    RoundedRect(cr, 0, 0, width, height, 16);
}

Canvas DrawWindow() {
    Canvas bg(760, 424);
    SceneOptions scene;
    scene.seed = 33;
    scene.moonX = 0.82;
    scene.moonY = 0.2;
    scene.horizon = 0.7;
    PaintNightScene(bg, scene);
    cairo_t* cr = bg.cr();
    // The shade runs from 78% at the left, behind the title, to 10% at the right, where the scene
    // stays visible.
    cairo_rectangle(cr, 0, 0, 760, 424);
    FillLinear(cr, 0, 0, 760, 0,
               {{0, Hex(0x05050A, 0.78)}, {0.7, Hex(0x05050A, 0.35)}, {1, Hex(0x05050A, 0.1)}});
    TextStyle title;
    title.pixelSize = 26;
    title.letterSpacing = 5;
    DrawGradientTitle(cr, "VELMORA", 20, 12, 180, 40, title,
                      {{0, Hex(0xFFF0C0)}, {0.5, Hex(0xD8A850)}, {1, Hex(0xF0C878)}});
    TextStyle sub;
    sub.family = "DejaVu Sans";
    sub.pixelSize = 12;
    sub.bold = false;
    sub.letterSpacing = 4;
    sub.colour = Hex(0xC9B48A);
    DrawText(cr, "UNINSTALL", 224, 27, sub);
    DrawRule(cr, 30, 110, 500);
    // The band starts fully transparent, so no edge shows at y 320. The lower buttons, from y 336,
    // and the trough, at y 380, lie on it.
    cairo_rectangle(cr, 0, 320, 760, 104);
    FillLinear(cr, 0, 320, 0, 424,
               {{0, Hex(0x000000, 0)}, {0.4, Hex(0x000000, 0.55)}, {1, Hex(0x000000, 0.75)}});
    WindowShape(cr, 759, 423);
    cairo_translate(cr, 0.5, 0.5);
    StrokeLinear(cr, 0, 0, 0, 424, {{0, Hex(0xE8C888)}, {1, Hex(0x6A4A22)}}, 1.2);
    cairo_identity_matrix(cr);
    return bg;
}

void DrawGlyphButton(Output& out, const Canvas& bg, int x, int y, int width, int height, int picture,
                     int mask, bool close) {
    Canvas button = bg.Crop(x, y, width, height);
    cairo_t* cr = button.cr();
    const Colour colour = Hex(0xE6D6B4);
    if (close) {
        // Dividing by 2.0 keeps the centre exact for odd sizes: a width of 15 gives 7.5, where
        // integer division would give 7.
        glyph::Close(cr, width / 2.0, height / 2.0, width / 2.0 + 1, colour);
    } else {
        // For the 17 × 4 button the bar is 16 × 3, so the radius of 1.5 is half its height and
        // rounds the ends fully.
        RoundedRect(cr, 0.5, 0.5, width - 1, height - 1, 1.5);
        SetColour(cr, colour);
        cairo_fill(cr);
    }
    out.Picture(kProgram, picture, button);
    // The mask covers the whole rectangle and not just the glyph's strokes, so the background
    // around the glyph belongs to the button as well.
    Canvas whole = MakeMask(width, height, [&](cairo_t* c) { cairo_rectangle(c, 0, 0, width, height); });
    out.Mask(kProgram, mask, whole);
}

void DrawProgress(Output& out, const Canvas& bg) {
    const int w = 700;
    const int h = 14;
    Canvas trough = bg.Crop(30, 380, w, h);
    cairo_t* cr = trough.cr();
    RoundedRect(cr, 0, 0, w, h, h / 2.0);
    FillLinear(cr, 0, 0, 0, h, {{0, Hex(0x050508)}, {1, Hex(0x24222E)}});
    out.Picture(kProgram, 141, trough);
    // The fill is drawn with square ends; mask 143 holds the rounded shape and must keep the
    // trough's size and radius.
    Canvas fill(w, h);
    cr = fill.cr();
    cairo_rectangle(cr, 0, 0, w, h);
    FillLinear(cr, 0, 0, 0, h, {{0, Hex(0xF8C8A0)}, {0.45, Hex(0xD06A40)}, {1, Hex(0x6A1E14)}});
    out.Picture(kProgram, 142, fill);
    Canvas shape = MakeMask(w, h, [&](cairo_t* c) { RoundedRect(c, 0, 0, w, h, h / 2.0); });
    out.Mask(kProgram, 143, shape);
}

void DrawMessageDialog(Output& out) {
    Canvas box(486, 272);
    SceneOptions scene;
    scene.seed = 44;
    scene.moonX = 0.85;
    scene.moonY = 0.18;
    scene.horizon = 0.78;
    scene.castle = false;
    PaintNightScene(box, scene);
    cairo_t* cr = box.cr();
    cairo_rectangle(cr, 0, 0, 486, 272);
    SetColour(cr, Hex(0x05050A, 0.55));
    cairo_fill(cr);
    WindowShape(cr, 485, 271);
    cairo_translate(cr, 0.5, 0.5);
    StrokeLinear(cr, 0, 0, 0, 272, {{0, Hex(0xE8C888)}, {1, Hex(0x6A4A22)}}, 1.2);
    // The heading and rule below are placed in whole box pixels, so the half-pixel shift has to be
    // undone first.
    cairo_identity_matrix(cr);
    TextStyle heading;
    heading.pixelSize = 16;
    heading.letterSpacing = 4;
    heading.colour = Hex(0xE8C888);
    DrawCentredText(cr, "NOTICE", 0, 24, 486, 24, heading);
    DrawRule(cr, 143, 55, 200);
    out.Picture(kProgram, 150, box);
    Canvas mask = MakeMask(486, 272, [](cairo_t* c) { WindowShape(c, 486, 272); });
    out.Mask(kProgram, 151, mask);
    // The button ends at 295 + 160 = 455 and 193 + 48 = 241, which leaves 31 pixels to the right
    // and bottom edges of the 486 × 272 box.
    WritePlate(out, kProgram, box, 295, 193, 160, 48, GoldPalette(), "Confirm", 18,
               {153, 153, 153, 153, 152});
}

}  // namespace

void DrawUninstallArt(Output& out) {
    Canvas bg = DrawWindow();
    WritePlate(out, kProgram, bg, 570, 336, 160, 48, CrimsonPalette(), "Uninstall", 18,
               {140, 140, 140, 140, 139});
    WritePlate(out, kProgram, bg, 380, 336, 160, 48, SteelPalette(), "Cancel", 18, {138, 138, 138, 138, 137});
    // "Goodbye" has the same rectangle as "Uninstall" but its own ids, so it can take that
    // button's place; move the two together.
    WritePlate(out, kProgram, bg, 570, 336, 160, 48, GoldPalette(), "Goodbye", 18, {145, 145, 145, 145, 144});
    // The two glyph buttons differ in height but share a centre line: 18 + 16 / 2 and 24 + 4 / 2
    // are both 26.
    DrawGlyphButton(out, bg, 725, 18, 15, 16, 147, 146, true);
    DrawGlyphButton(out, bg, 677, 24, 17, 4, 149, 148, false);
    DrawProgress(out, bg);
    out.Picture(kProgram, 129, bg);
    Canvas mask = MakeMask(760, 424, [](cairo_t* c) { WindowShape(c, 760, 424); });
    out.Mask(kProgram, 130, mask);
    DrawMessageDialog(out);
    WriteEmblem(out, kProgram);
}

}  // namespace art
