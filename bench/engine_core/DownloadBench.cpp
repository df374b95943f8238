// The curl download job fetching a 1 GiB file from the loopback server, against "curl -s -o" from
// the same server, each in a process of its own. Prints "download_vs_curl <ratio>" (best of 3)
// and "download_peak_rss_mib <MiB>" (the job's process).
// Run with "--fetch <url> <local path>" it is that process: it downloads once and exits.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/BenchSupport.h"
#include "engine/core/AutoDownload_Curl.h"
#include "engine/core/CurlGlobal.h"
#include "platform/base/Files.h"
#include "tests/fixtures/server/LoopbackServer.h"

namespace {

constexpr uint64_t kFileSize = uint64_t{1} << 30;
constexpr int kRounds = 3;

int Fetch(const char* url, const char* localPath) {
    CurlGlobal curl;
    std::filesystem::create_directories("temp_d");
    CAutoDownload_Curl job;
    if (!curl.Ok() || !job.Start(url, localPath, nullptr, 0)) {
        return 2;
    }
    job.Run();
    return job.GetState() == DOWNLOAD_DONE ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--fetch") {
        return Fetch(argv[2], argv[3]);
    }
    velmora::bench::TempDir scratch;
    std::filesystem::create_directories(scratch.Path() / "site");
    std::filesystem::create_directories(scratch.Path() / "work");
    velmora::bench::MakeFile(scratch.Path() / "site/big.bin", kFileSize);
    std::filesystem::current_path(scratch.Path() / "work");
    velmora::test::LoopbackServer server(scratch.Path() / "site");
    if (server.Start() == 0) {
        fprintf(stderr, "server did not start\n");
        return 1;
    }
    const std::string url = server.Url("/big.bin");
    const std::string self = plat::GetModulePath();
    double ours = 1e9;
    double theirs = 1e9;
    double peak = 0;
    for (int round = 0; round < kRounds; ++round) {
        const velmora::bench::ChildRun job = velmora::bench::RunChild({self, "--fetch", url, "job.bin"});
        if (job.exitCode != 0 || std::filesystem::file_size("job.bin") != kFileSize) {
            fprintf(stderr, "the job's download failed\n");
            return 1;
        }
        ours = std::min(ours, job.seconds);
        peak = std::max(peak, job.peakMiB);
        std::filesystem::remove("job.bin");
        theirs = std::min(theirs, velmora::bench::RunChild({"curl", "-s", "-o", "curl.bin", url}).seconds);
        std::filesystem::remove("curl.bin");
    }
    printf("download_vs_curl %.3f\n", ours / theirs);
    printf("download_peak_rss_mib %.1f\n", peak);
    return 0;
}
