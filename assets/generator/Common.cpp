/*
 * Writes a program's button pictures with their masks, and its emblem. Each button picture starts
 * as the piece of background that the button will cover, and a callback draws the look of one
 * state over it, so the edges match the window art. Plates and medallions share that state loop
 * and differ only in the drawing call and the mask.
 */
#include <set>

#include "assets/generator/Programs.h"

namespace art {
namespace {

template <typename Draw>
void WriteStates(Output& out, const std::string& program, const Canvas& background, int x, int y, int width,
                 int height, const ButtonArt& ids, Draw draw) {
    // Ids may repeat when one picture serves several states; the first state in the list below
    // writes it, and id 0 is skipped. With normal 5, pressed 6, hover 6 and disabled 0, two
    // pictures are written: 5 as normal and 6 in the hover look.
    std::set<int> written;
    const std::pair<int, State> pictures[] = {{ids.normal, State::Normal},
                                              {ids.pressed, State::Pressed},
                                              {ids.hover, State::Hover},
                                              {ids.disabled, State::Disabled}};
    for (const auto& [id, state] : pictures) {
        if (id == 0 || !written.insert(id).second) {
            continue;
        }
        // A picture that serves both as pressed and as hover look takes the lit look.
        const bool litForBoth = id == ids.pressed && id == ids.hover;
        Canvas picture = background.Crop(x, y, width, height);
        draw(picture, litForBoth ? State::Hover : state);
        out.Picture(program, id, picture);
    }
}

}  // namespace

void WritePlate(Output& out, const std::string& program, const Canvas& background, int x, int y, int width,
                int height, const Palette& palette, const std::string& caption, int captionSize,
                const ButtonArt& ids) {
    WriteStates(out, program, background, x, y, width, height, ids, [&](Canvas& picture, State state) {
        DrawPlate(picture, palette, state, caption, captionSize);
    });
    Canvas mask = PlateMask(width, height);
    out.Mask(program, ids.mask, mask);
}

void WriteMedallion(Output& out, const std::string& program, const Canvas& background, int x, int y,
                    int width, int height, const Glyph& glyph, const ButtonArt& ids) {
    WriteStates(out, program, background, x, y, width, height, ids,
                [&](Canvas& picture, State state) { DrawMedallion(picture, state, glyph); });
    Canvas mask = MedallionMask(width, height);
    out.Mask(program, ids.mask, mask);
}

void CutCorners(Canvas& canvas, double radius) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Both shapes go into one path. Under the even-odd rule the area inside both is left alone, so
    // only the corners are filled. With smoothing off they become pure white, without blended edge
    // pixels that a window shape would not read as outside.
    cairo_rectangle(cr, 0, 0, canvas.Width(), canvas.Height());
    RoundedRect(cr, 0, 0, canvas.Width(), canvas.Height(), radius);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

void WriteEmblem(Output& out, const std::string& program) {
    Canvas icon(64, 64);
    DrawEmblem(icon);
    out.Picture(program, 128, icon);
}

}  // namespace art
