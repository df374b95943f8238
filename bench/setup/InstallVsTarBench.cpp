// The installer extracting its 77-file, 96 MiB payload (setup_bench_extract, a whole process)
// against `tar -xf` of the same files from an uncompressed archive, warm cache, best of 3 each.
// Prints "setup_install_vs_tar <ratio>" (our time / tar's).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using velmora::bench::ChildRun;
using velmora::bench::RunChild;

constexpr int kRounds = 3;

bool SameFiles(const fs::path& a, const fs::path& b) {
    for (const auto& entry : fs::recursive_directory_iterator(a)) {
        if (entry.is_regular_file() && fs::file_size(entry) != fs::file_size(b / fs::relative(entry, a))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    velmora::bench::TempDir dir;
    // The final steps write the uninstall entry and shortcuts: into this folder, never the user's.
    for (const char* variable :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR", "VELMORA_MACHINE_DIR"}) {
        const fs::path folder = dir.Path() / variable;
        fs::create_directories(folder);
        setenv(variable, folder.c_str(), 1);
    }
    // The installer logs to Launch.log in the current folder.
    fs::current_path(dir.Path());
    const fs::path archive = dir.Path() / "payload.tar";
    if (RunChild({"tar", "-cf", archive.string(), "-C", SETUP_BENCH_PAYLOAD, "Launcher"}).exitCode != 0) {
        std::fprintf(stderr, "tar -cf failed\n");
        return 1;
    }
    const fs::path ours = dir.Path() / "setup";
    const fs::path theirs = dir.Path() / "tar";
    double bestOurs = 1e30;
    double bestTar = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove_all(ours);
        const ChildRun setup = RunChild({SETUP_BENCH_EXTRACT, ours.string()});
        fs::remove_all(theirs);
        fs::create_directories(theirs);
        const ChildRun tar = RunChild({"tar", "-xf", archive.string(), "-C", theirs.string()});
        if (setup.exitCode != 0 || tar.exitCode != 0 || !SameFiles(theirs, ours)) {
            std::fprintf(stderr, "extraction failed (setup %d, tar %d)\n", setup.exitCode, tar.exitCode);
            return 1;
        }
        bestOurs = std::min(bestOurs, setup.seconds);
        bestTar = std::min(bestTar, tar.seconds);
    }
    velmora::bench::Report("setup_install_vs_tar", bestOurs / bestTar);
    return 0;
}
