// MD5 and SHA-1 file digests of a 1 GiB file against md5sum and sha1sum, warm cache.
// Prints "md5_vs_md5sum <ratio>" and "sha1_vs_sha1sum <ratio>" (our time / the tool's; best of 3).
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/support/BenchSupport.h"
#include "engine/core/KoChecksum_MD5.h"
#include "engine/core/KoChecksum_SHA1.h"

namespace {

constexpr uint64_t kFileSize = uint64_t{1} << 30;
constexpr int kRounds = 3;

double Ratio(KoChecksum* checksum, const std::string& tool, const std::string& file) {
    double ours = 1e9;
    double theirs = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        ours = std::min(ours, velmora::bench::TimeSeconds([&] {
                            std::string hex;
                            if (!checksum->MakeFileHex(file, &hex)) {
                                fprintf(stderr, "digest failed\n");
                            }
                        }));
        theirs = std::min(theirs, velmora::bench::RunChild({tool, file}).seconds);
    }
    return ours / theirs;
}

}  // namespace

int main() {
    velmora::bench::TempDir scratch;
    const std::string file = (scratch.Path() / "input.bin").string();
    velmora::bench::MakeFile(file, kFileSize);
    velmora::bench::RunChild({"cat", file});  // warm the cache
    printf("md5_vs_md5sum %.3f\n", Ratio(KoChecksum_MD5::GetInstance(), "md5sum", file));
    printf("sha1_vs_sha1sum %.3f\n", Ratio(KoChecksum_SHA1::GetInstance(), "sha1sum", file));
    return 0;
}
