// MD5 and SHA-1 file digests of a 1 GiB file against md5sum and sha1sum, warm cache.
// Prints "md5_vs_md5sum <ratio>" and "sha1_vs_sha1sum <ratio>" (our time / the tool's; best of 3).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/BenchSupport.h"
#include "engine/core/KoChecksum_MD5.h"
#include "engine/core/KoChecksum_SHA1.h"

namespace {

constexpr uint64_t kFileSize = uint64_t{1} << 30;
constexpr int kRounds = 3;

// The ratio of our time to the tool's, or a negative value when the digests differ.
double Ratio(KoChecksum* checksum, const std::string& tool, const std::string& file,
             const std::filesystem::path& toolOutput) {
    double ours = 1e9;
    double theirs = 1e9;
    std::string hex;
    for (int round = 0; round < kRounds; ++round) {
        ours = std::min(ours, velmora::bench::TimeSeconds([&] {
                            hex.clear();
                            if (!checksum->MakeFileHex(file, &hex)) {
                                hex = "failed";
                            }
                        }));
        theirs = std::min(theirs, velmora::bench::RunChild({tool, file}, toolOutput).seconds);
    }
    // The tool prints "<lower-case hex>  <file>".
    std::ifstream in(toolOutput);
    std::string toolHex;
    in >> toolHex;
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return std::tolower(c); });
    if (toolHex.empty() || hex != toolHex) {
        std::fprintf(stderr, "bench_checksums: %s gives %s, we give %s\n", tool.c_str(), toolHex.c_str(),
                     hex.c_str());
        return -1;
    }
    return ours / theirs;
}

}  // namespace

int main() {
    velmora::bench::TempDir scratch;
    const std::string file = (scratch.Path() / "input.bin").string();
    velmora::bench::MakeFile(file, kFileSize);
    velmora::bench::RunChild({"cat", file});  // warm the cache
    const auto toolOutput = scratch.Path() / "tool.out";
    const double md5 = Ratio(KoChecksum_MD5::GetInstance(), "md5sum", file, toolOutput);
    const double sha1 = Ratio(KoChecksum_SHA1::GetInstance(), "sha1sum", file, toolOutput);
    if (md5 < 0 || sha1 < 0) {
        return 1;
    }
    velmora::bench::Report("md5_vs_md5sum", md5);
    velmora::bench::Report("sha1_vs_sha1sum", sha1);
    return 0;
}
