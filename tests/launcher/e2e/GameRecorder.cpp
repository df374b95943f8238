// A stand-in for the game: writes the exact command line it was started with and its working
// folder to "game-started.txt" in that folder, one per line, and ends.
#include <fstream>

#include "platform/base/Files.h"
#include "platform/base/Process.h"

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    std::ofstream record("game-started.txt", std::ios::binary);
    record << plat::GetCommandLine() << "\n" << plat::GetCurrentFolder() << "\n";
    return record ? 0 : 1;
}
