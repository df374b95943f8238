// A stand-in for the game: writes the exact command line it was started with and its working
// folder to "game-started.txt" in that folder, one per line, and ends. The record is written
// under another name and renamed, so a reader sees it whole or not at all.
#include <cstdio>
#include <fstream>

#include "platform/base/Files.h"
#include "platform/base/Process.h"

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    {
        std::ofstream record("game-started.txt.part", std::ios::binary);
        record << plat::GetCommandLine() << "\n" << plat::GetCurrentFolder() << "\n";
        if (!record.flush()) {
            return 1;
        }
    }
    return std::rename("game-started.txt.part", "game-started.txt") == 0 ? 0 : 1;
}
