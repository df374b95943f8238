// A patch history as large as the download bound lets a server send: a 30 MiB "AutoPatch.ini" of
// 520,000 sections, read and turned into the patch chain (of its last 1,000 steps) by the game
// patch, against Python's configparser reading the same file. Prints
// "big_history_vs_configparser <ratio>" (our time / configparser's; best of 3) and
// "big_history_peak_rss_mib <MiB>" (this process's peak, the file's reading included).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Procedure/ProcedureGamePatch.h"
#include "bench/support/BenchSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSections = 520000;
constexpr uint64_t kFileSize = uint64_t{30} << 20;
constexpr int kChainSteps = 1000;
constexpr int kRounds = 3;

std::string Version(int step) {
    return "1." + std::to_string(step);
}

// Writes the history, padded with a comment at its end to exactly kFileSize.
void WriteHistory(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::string block = "[PatchHistory]\r\nPatchNum=" + std::to_string(kSections) +
                        "\r\nVersionNow=" + Version(kSections) + "\r\n";
    uint64_t written = 0;
    for (int i = 0; i < kSections; ++i) {
        block += "[Patch_" + std::to_string(i) + "]\r\nVersionFrom=" + Version(i) +
                 "\r\nVersionTo=" + Version(i + 1) + "\r\n";
        if (block.size() > (1 << 20)) {
            out << block;
            written += block.size();
            block.clear();
        }
    }
    out << block;
    written += block.size();
    if (written + 3 < kFileSize) {
        out << ';' << std::string(kFileSize - written - 3, '#') << "\r\n";
    }
}

}  // namespace

int main() {
    velmora::bench::TempDir dir;
    const fs::path history = dir.Path() / "temp_patch" / "AutoPatch.ini";
    WriteHistory(history);
    fs::current_path(dir.Path());

    double python = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const velmora::bench::ChildRun run =
            velmora::bench::RunChild({"python3", "-c",
                                      "import configparser, sys\n"
                                      "parser = configparser.ConfigParser(interpolation=None)\n"
                                      "parser.read(sys.argv[1])\n"
                                      "assert len(parser.sections()) > 520000\n",
                                      history.string()});
        if (run.exitCode != 0) {
            std::fprintf(stderr, "big history: configparser failed\n");
            return 1;
        }
        python = std::min(python, run.seconds);
    }

    double ours = 1e9;
    bool built = true;
    // Each parse logs one line (the log's echo goes to standard output, which scripts/bench sorts out).
    for (int round = 0; round < kRounds; ++round) {
        ProcedureGamePatch patch;
        patch.Init(nullptr, "missing.ini");
        patch.m_strLocalVersion = Version(kSections - kChainSteps);
        ours =
            std::min(ours, velmora::bench::TimeSeconds([&] { built = patch.ParseAllPatchList() && built; }));
        built = built && patch.m_vecPatchChain.size() == static_cast<size_t>(kChainSteps);
    }
    if (!built) {
        std::fprintf(stderr, "big history: the patch chain was not built\n");
        return 1;
    }
    velmora::bench::Report("big_history_vs_configparser", ours / python);
    velmora::bench::Report("big_history_peak_rss_mib", velmora::bench::PeakRssOfSelfMiB());
    return 0;
}
