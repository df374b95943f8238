// The launcher: its 1280 × 720 window, the progress fill, its buttons and the message box.
#include "assets/generator/Programs.h"

namespace art {
namespace {

// Names the subfolder each picture goes to: id 130 is saved as launcher/130.png under the output
// folder.
const std::string kProgram = "launcher";

// Letter spacing and the height of the gradient box grow with the size: 44 gives 7.92 between
// letters and a box 61.6 high. The close stops at 0.45 and 0.55 put a sharp light-to-dark turn
// near the middle of the letters.
void DrawTitle(cairo_t* cr, double x, double y, double width, int size) {
    TextStyle style;
    style.pixelSize = size;
    style.letterSpacing = size * 0.18;
    DrawGradientTitle(cr, "VELMORA", x, y, width, size * 1.4, style,
                      {{0, Hex(0xFFF0C0)}, {0.45, Hex(0xE8B85E)}, {0.55, Hex(0xB8802E)}, {1, Hex(0xF0C878)}});
}

// Paints back to front. The caller also passes the result to the button writers as their
// background, so whatever should show around a button has to be drawn here.
Canvas DrawMainBackground() {
    Canvas bg(1280, 720);
    PaintNightScene(bg, SceneOptions{});
    cairo_t* cr = bg.cr();

    // Title and the top band.
    cairo_rectangle(cr, 0, 0, 1280, 90);
    FillLinear(cr, 0, 0, 0, 90, {{0, Hex(0x000000, 0.55)}, {1, Hex(0x000000, 0)}});
    DrawTitle(cr, 28, 18, 330, 44);
    TextStyle sub;
    sub.family = "DejaVu Sans";
    sub.pixelSize = 12;
    sub.bold = false;
    sub.letterSpacing = 5;
    sub.colour = Hex(0xC9B48A);
    DrawText(cr, "CHRONICLES OF THE SHATTERED CROWN", 52, 90, sub);

    // News column: banner and news pages sit inside it.
    DrawPanel(cr, 15, 146, 411, 415);
    TextStyle heading;
    heading.pixelSize = 14;
    heading.letterSpacing = 3;
    heading.colour = Hex(0xE8C888);
    DrawText(cr, "NEWS & EVENTS", 28, 155, heading);
    const double pages[][4] = {{25, 180, 391, 225}, {25, 411, 391, 140}};
    for (const auto& page : pages) {
        cairo_rectangle(cr, page[0], page[1], page[2], page[3]);
        FillLinear(cr, 0, page[1], 0, page[1] + page[3], {{0, Hex(0x1C1A2A)}, {1, Hex(0x0E0D16)}});
        // Moving the frame out by half a pixel centres the 1-wide line on a pixel row or column,
        // so it stays crisp and lies just outside the page fill.
        cairo_rectangle(cr, page[0] - 0.5, page[1] - 0.5, page[2] + 1, page[3] + 1);
        SetColour(cr, Hex(0x6A5230, 0.9));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }

    // The rail of link buttons.
    DrawPanel(cr, 1201, 100, 55, 326);

    // The bottom band with status, progress and the play button.
    cairo_rectangle(cr, 0, 596, 1280, 124);
    FillLinear(cr, 0, 596, 0, 720, {{0, Hex(0x08080E, 0.78)}, {1, Hex(0x040407, 0.95)}});
    DrawRule(cr, 0, 596, 1280);
    cairo_rectangle(cr, 30.5, 642.5, 847, 20);
    SetColour(cr, Hex(0x9A7A48, 0.9));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Light under the play button.
    cairo_rectangle(cr, 0, 0, 1280, 720);
    // The centre is the middle of the PLAY plate: 985 + 188 / 2 = 1079 across and about 633 + 55 /
    // 2 down. The last stop is fully transparent, so filling the whole window leaves no edge.
    FillRadial(cr, 1079, 660, 150, {{0, Hex(0xE0903A, 0.35)}, {1, Hex(0xE0903A, 0)}});
    return bg;
}

void DrawMessageBoxArt(Output& out) {
    Canvas box(509, 264);
    cairo_t* cr = box.cr();
    cairo_set_source_rgb(cr, 0.05, 0.04, 0.03);
    cairo_paint(cr);
    DrawParchment(cr, 0, 0, 509, 264, 5);
    // Flourishes beside the title and a rule above the buttons.
    DrawRule(cr, 60, 46, 70);
    DrawRule(cr, 379, 46, 70);
    DrawRule(cr, 40, 176, 429);
    out.Picture(kProgram, 132, box);

    // Confirm and Exit share one place, Cancel and Minimize the other, as alternatives for the
    // same box. In each set of ids normal, hover and disabled are equal, so those states share a
    // picture.
    WritePlate(out, kProgram, box, 265, 190, 147, 44, GoldPalette(), "Confirm", 17,
               {137, 142, 137, 137, 141});
    WritePlate(out, kProgram, box, 95, 190, 147, 44, SteelPalette(), "Cancel", 17, {134, 140, 134, 134, 139});
    WritePlate(out, kProgram, box, 95, 190, 147, 44, SteelPalette(), "Minimize", 17,
               {199, 200, 199, 199, 198});
    WritePlate(out, kProgram, box, 265, 190, 147, 44, CrimsonPalette(), "Exit", 17,
               {196, 197, 196, 196, 195});
}

void DrawProgressFill(Output& out) {
    Canvas fill(969, 12);
    cairo_t* cr = fill.cr();
    cairo_rectangle(cr, 0, 0, 969, 12);
    FillLinear(cr, 0, 0, 0, 12,
               {{0, Hex(0xFFE7A6)}, {0.35, Hex(0xF0B850)}, {0.6, Hex(0xC47A22)}, {1, Hex(0x7A4412)}});
    // Slanted ridges give the bar some life.
    for (double x = -12; x < 980; x += 14) {
        // Each ridge is 4 wide and leans 6 to the right over the 12 rows; a step of 14 leaves gaps
        // of 10.
        cairo_move_to(cr, x, 12);
        cairo_line_to(cr, x + 6, 0);
        cairo_line_to(cr, x + 10, 0);
        cairo_line_to(cr, x + 4, 12);
        cairo_close_path(cr);
        SetColour(cr, Hex(0xFFFFFF, 0.10));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, 0, 969, 1);
    SetColour(cr, Hex(0xFFF6D8, 0.6));
    cairo_fill(cr);
    out.Picture(kProgram, 131, fill);
}

}  // namespace

// The buttons take their background from the picture before its corners are cut, so that step has
// to stay after them.
void DrawLauncherArt(Output& out) {
    Canvas bg = DrawMainBackground();

    // Here pressed and hover share 146, while disabled has its own picture, 143.
    WritePlate(out, kProgram, bg, 985, 633, 188, 55, GoldPalette(), "PLAY", 26, {145, 146, 146, 143, 144});
    WritePlate(out, kProgram, bg, 990, 571, 181, 44, SteelPalette(), "STORE", 16, {160, 161, 160, 160, 159});
    WriteMedallion(out, kProgram, bg, 1218, 23, 37, 37, glyph::Close, {148, 149, 148, 148, 147});
    WriteMedallion(out, kProgram, bg, 1165, 23, 37, 37, glyph::Minimise, {151, 152, 151, 151, 150});

    // Fits a text into the Glyph signature. The inner function holds its own copy of the text,
    // because the parameter is gone by the time the glyph is drawn.
    auto letter = [](const std::string& text) {
        return [text](cairo_t* cr, double cx, double cy, double size, const Colour& colour) {
            glyph::Letter(cr, text, "DejaVu Sans", cx, cy, size, colour);
        };
    };
    // The rail buttons are 45 apart and 36 high, which leaves gaps of 9, the same as the margin to
    // each side of the panel.
    WriteMedallion(out, kProgram, bg, 1210, 110, 37, 36, letter("f"), {154, 155, 154, 154, 153});
    WriteMedallion(out, kProgram, bg, 1210, 155, 37, 36, letter("X"), {166, 167, 166, 166, 165});
    WriteMedallion(out, kProgram, bg, 1210, 200, 37, 36, glyph::Play, {157, 158, 157, 157, 156});
    WriteMedallion(out, kProgram, bg, 1210, 245, 37, 36, glyph::Note, {169, 170, 169, 169, 168});
    WriteMedallion(out, kProgram, bg, 1210, 290, 37, 36, glyph::Alien, {222, 223, 222, 222, 221});
    WriteMedallion(out, kProgram, bg, 1210, 335, 37, 36, glyph::Pad, {228, 229, 228, 228, 227});
    WriteMedallion(out, kProgram, bg, 1210, 380, 37, 36, glyph::Repair, {163, 164, 163, 163, 162});

    // Clamping must come before the corners are cut: the other way round it would nudge the white
    // corners too, and they would no longer read as holes.
    bg.ClampWhite();
    CutCorners(bg, 10);
    out.PictureWithHoles(kProgram, 130, bg);

    DrawProgressFill(out);
    DrawMessageBoxArt(out);
    WriteEmblem(out, kProgram);
}

}  // namespace art
