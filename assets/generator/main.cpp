// velmora_artgen <folder>: draws every picture of the suite into <folder>/<program>/<id>.png.
#include <cstdio>

#include "assets/generator/Programs.h"

// Passes one Output through the three programs' drawing functions and checks its failure count
// only at the end; exits with 2 for wrong arguments, 1 for unwritten pictures.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    art::Output out(argv[1]);
    art::DrawLauncherArt(out);
    art::DrawSetupArt(out);
    art::DrawUninstallArt(out);
    if (out.Failures() != 0) {
        std::fprintf(stderr, "velmora_artgen: %d pictures could not be written\n", out.Failures());
        return 1;
    }
    return 0;
}
