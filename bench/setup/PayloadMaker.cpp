// setup_bench_payload_maker <folder> <count> <total bytes>: writes <folder>/Launcher/data/file<i>.bin,
// sizes from 1/4 to 7/4 of the mean so the files are not all alike, incompressible bytes, and a
// Launcher/Launcher.exe that ends at once, for the installer to start.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/support/BenchSupport.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> <count> <total bytes>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Launcher" / "data";
    const int count = std::atoi(argv[2]);
    const uint64_t total = std::strtoull(argv[3], nullptr, 10);
    std::filesystem::create_directories(folder);
    std::ofstream(folder.parent_path() / "Launcher.exe", std::ios::binary) << "#!/bin/sh\n";
    const uint64_t mean = total / static_cast<uint64_t>(count);
    uint64_t written = 0;
    for (int i = 0; i < count; ++i) {
        uint64_t size = mean / 4 + (mean * 3 / 2) * static_cast<uint64_t>(i % 11) / 10;
        if (i == count - 1) {
            size = total > written ? total - written : 0;
        }
        velmora::bench::MakeFile(folder / ("file" + std::to_string(i) + ".bin"), size,
                                 velmora::bench::FileKind::Random, static_cast<uint64_t>(i) + 1);
        written += size;
    }
    return 0;
}
