#pragma once
// The artwork of each program, written under its own folder: the resource ids are the programs'
// own and overlap between programs.
#include "assets/generator/Pieces.h"

namespace art {

void DrawLauncherArt(Output& out);
void DrawSetupArt(Output& out);
void DrawUninstallArt(Output& out);

// Shared by the programs: five pictures of one button in the order the programs load them.
struct ButtonArt {
    int normal, pressed, hover, disabled, mask;
};
// Writes the plate button at (x, y) of `background` with each distinct id once.
void WritePlate(Output& out, const std::string& program, const Canvas& background, int x, int y, int width,
                int height, const Palette& palette, const std::string& caption, int captionSize,
                const ButtonArt& ids);
void WriteMedallion(Output& out, const std::string& program, const Canvas& background, int x, int y,
                    int width, int height, const Glyph& glyph, const ButtonArt& ids);
// Rounds the window's corners by painting them pure white (holes) after the picture is final.
void CutCorners(Canvas& canvas, double radius);
void WriteEmblem(Output& out, const std::string& program);

}  // namespace art
