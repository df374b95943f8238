// The installer: its two 1280 × 720 pages, buttons, check box, progress bar and agreement box.
#include "assets/generator/Programs.h"

namespace art {
namespace {

// Paints the installer's pictures and hands each to the Output under the program's name and a
// numeric id. DrawSetupArt paints both full pages first, because the controls are drawn from them:
// the check box and the progress trough start as crops of a page, so the page shows wherever their
// shapes leave it uncovered. The agreement box needs no page and brings its own sheet, from which
// its two buttons are made. Coordinates are fixed page pixels, so moving a frame in DrawPage means
// moving the matching crop or button too.
const std::string kProgram = "setup";

void DrawTitleBlock(cairo_t* cr) {
    TextStyle style;
    style.pixelSize = 84;
    style.letterSpacing = 16;
    DrawGradientTitle(cr, "VELMORA", 0, 150, 1280, 120, style,
                      {{0, Hex(0xFFF2C8)}, {0.45, Hex(0xE8B85E)}, {0.55, Hex(0xB07828)}, {1, Hex(0xF2CC80)}});
    DrawRule(cr, 440, 272, 400);
    TextStyle sub;
    sub.family = "DejaVu Sans";
    sub.pixelSize = 15;
    sub.bold = false;
    sub.letterSpacing = 6;
    sub.colour = Hex(0xD8C49A);
    DrawCentredText(cr, "CHRONICLES OF THE SHATTERED CROWN", 0, 282, 1280, 30, sub);
}

// Both pages use the same seed and moon, so the backdrop and title stay put when one page replaces
// the other; only the part drawn after the dark bottom band differs.
Canvas DrawPage(bool installing) {
    Canvas bg(1280, 720);
    SceneOptions scene;
    scene.seed = 21;
    scene.moonX = 0.2;
    scene.moonY = 0.18;
    PaintNightScene(bg, scene);
    cairo_t* cr = bg.cr();
    DrawTitleBlock(cr);
    cairo_rectangle(cr, 0, 590, 1280, 130);
    FillLinear(cr, 0, 590, 0, 720, {{0, Hex(0x08080E, 0.8)}, {1, Hex(0x040407, 0.95)}});
    DrawRule(cr, 0, 590, 1280);
    if (!installing) {
        // The agreement line and the install path field.
        cairo_rectangle(cr, 380, 520, 520, 40);
        FillRadial(cr, 640, 540, 300, {{0, Hex(0x000000, 0.55)}, {1, Hex(0x000000, 0)}});
        // The half-pixel origin lets the 1-pixel stroke cover whole pixels instead of
        // half-covering two rows or columns. The field ends at 312.5 + 412 = 724.5, just left of
        // the "Browse…" button at 735.
        RoundedRect(cr, 312.5, 654.5, 412, 31, 4);
        FillLinear(cr, 0, 655, 0, 686, {{0, Hex(0xD9CBAA)}, {1, Hex(0xF3EAD2)}});
        RoundedRect(cr, 312.5, 654.5, 412, 31, 4);
        SetColour(cr, Hex(0xB08A50));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else {
        TextStyle heading;
        heading.pixelSize = 18;
        heading.letterSpacing = 3;
        heading.colour = Hex(0xE8C888);
        DrawText(cr, "INSTALLING  —  the gates will open shortly", 58, 600, heading);
        // This frame surrounds the trough that DrawProgress crops at x 58 with width 1190: it runs
        // from 53.5 to 1252.5 and the trough from 58 to 1248, leaving 4.5 pixels on either side.
        RoundedRect(cr, 53.5, 628.5, 1199, 29, 8);
        SetColour(cr, Hex(0x9A7A48, 0.9));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    return bg;
}

// Only lays the path; the caller fills it. A radius of half the height turns the ends into half
// circles, 8.5 for the 17-pixel bar.
void Capsule(cairo_t* cr, double width, double height) {
    RoundedRect(cr, 0, 0, width, height, height / 2);
}

void DrawProgress(Output& out, const Canvas& page) {
    const int w = 1190;
    const int h = 17;
    Canvas trough = page.Crop(58, 633, w, h);
    cairo_t* cr = trough.cr();
    Capsule(cr, w, h);
    FillLinear(cr, 0, 0, 0, h, {{0, Hex(0x050508)}, {1, Hex(0x1E1C28)}});
    out.Picture(kProgram, 162, trough);

    // The fill stays a plain rectangle with square ends; its capsule shape is written separately
    // as mask 163, built from the same width and height as the trough.
    Canvas fill(w, h);
    cr = fill.cr();
    cairo_rectangle(cr, 0, 0, w, h);
    FillLinear(cr, 0, 0, 0, h,
               {{0, Hex(0xFFE7A6)}, {0.4, Hex(0xF0B850)}, {0.7, Hex(0xC47A22)}, {1, Hex(0x7A4412)}});
    cairo_rectangle(cr, 0, 0, w, h);
    // A second pass over the gold darkens the left end by a quarter and fades to nothing at the
    // right.
    FillLinear(cr, 0, 0, w, 0, {{0, Hex(0x000000, 0.25)}, {1, Hex(0x000000, 0)}});
    out.Picture(kProgram, 164, fill);

    Canvas shape = MakeMask(w, h, [&](cairo_t* c) { Capsule(c, w, h); });
    out.Mask(kProgram, 163, shape);
}

void DrawCheckBox(Output& out, const Canvas& page) {
    for (bool checked : {false, true}) {
        // Each state starts from a fresh crop, so nothing drawn for one shows in the other. Both
        // have the same size and share mask 141.
        Canvas box = page.Crop(420, 535, 15, 13);
        cairo_t* cr = box.cr();
        cairo_rectangle(cr, 0.5, 0.5, 14, 12);
        FillLinear(cr, 0, 0, 0, 13, {{0, Hex(0x0A0A10)}, {1, Hex(0x24222E)}});
        cairo_rectangle(cr, 0.5, 0.5, 14, 12);
        SetColour(cr, Hex(0xD8B26A));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (checked) {
            glyph::Tick(cr, 7.5, 6.5, 6, Hex(0xFFD88A));
        }
        out.Picture(kProgram, checked ? 143 : 142, box);
    }
    Canvas mask = MakeMask(15, 13, [](cairo_t* cr) { cairo_rectangle(cr, 0, 0, 15, 13); });
    out.Mask(kProgram, 141, mask);
}

void DrawAgreementBox(Output& out) {
    Canvas box(509, 264);
    cairo_t* cr = box.cr();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    DrawParchment(cr, 0, 0, 509, 264, 18);
    DrawRule(cr, 40, 164, 429);
    // Everything outside the rounded sheet stays pure white: the box's shape cuts it away.
    Canvas sheet = box.Crop(0, 0, 509, 264);
    sheet.ClampWhite();
    CutCorners(sheet, 18);
    out.PictureWithHoles(kProgram, 154, sheet);
    // The id list has five places, and an id may fill more than one. The plates span 95 to 242 and
    // 265 to 412, which leaves 23 pixels between them.
    WritePlate(out, kProgram, sheet, 95, 180, 147, 44, GoldPalette(), "OK", 17, {152, 153, 152, 153, 151});
    WritePlate(out, kProgram, sheet, 265, 180, 147, 44, SteelPalette(), "Cancel", 17,
               {149, 150, 149, 150, 148});
}

}  // namespace

void DrawSetupArt(Output& out) {
    Canvas choose = DrawPage(false);
    Canvas installing = DrawPage(true);

    WritePlate(out, kProgram, choose, 524, 454, 239, 69, GoldPalette(), "INSTALL", 28,
               {139, 140, 140, 137, 138});
    WritePlate(out, kProgram, choose, 735, 653, 214, 38, SteelPalette(), "Browse…", 16,
               {145, 146, 145, 146, 144});
    WriteMedallion(out, kProgram, choose, 1155, 35, 37, 37, glyph::Minimise, {135, 136, 135, 135, 134});
    WriteMedallion(out, kProgram, choose, 1210, 35, 37, 37, glyph::Close, {132, 133, 132, 132, 131});
    DrawCheckBox(out, choose);
    DrawProgress(out, installing);
    DrawAgreementBox(out);

    out.Picture(kProgram, 160, choose);
    out.Picture(kProgram, 161, installing);
    WriteEmblem(out, kProgram);
}

}  // namespace art
