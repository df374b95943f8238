// Unpacking 256 MiB of LZMA blocks (16 MiB each) as the engine does, against xz decoding the same
// payload as one ".lzma" stream. Both encodings come from the same encoder and level; both
// decoders write their output to a file. Prints "lzma_vs_xz <ours / xz>".
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench/support/BenchSupport.h"
#include "engine/patch/KoPatchUser.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "tests/fixtures/packages/LzmaBlockWriter.h"

namespace fs = std::filesystem;
using namespace velmora::bench;

namespace {

// Encodes one generated payload in two ways, then lets the engine and xz each unpack it in three
// rounds and reports the ratio of their best times, so a value below 1 means the engine was
// faster. Each result must have the payload's full size, or the run ends with status 1 and no
// ratio.
constexpr uint64_t kPayloadSize = 256ull << 20;
constexpr size_t kBlockSize = 16u << 20;
constexpr int kLevel = 1;

// Holds the whole file in memory; a file that cannot be opened yields an empty string, not an
// error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    TempDir dir;
    const fs::path payload = dir.Path() / "payload.bin";
    MakeFile(payload, kPayloadSize, FileKind::Compressible, 7);
    const fs::path container = dir.Path() / "container.bin";
    velmora::fixtures::WriteLzmaBlockFile(payload.string(), container.string(),
                                          {.blockSize = kBlockSize, .level = kLevel});
    const fs::path stream = dir.Path() / "payload.lzma";
    WriteAll(stream, velmora::fixtures::EncodeLzmaAloneStream(ReadAll(payload), kLevel));

    // DoUnLzma gets relative names below, so the current folder must be the one that holds
    // TempUpdata.
    plat::SetCurrentFolder(dir.Path().string());
    const fs::path entry = dir.Path() / "TempUpdata/Unzip/payload.bin";
    const fs::path decoded = dir.Path() / "TempUpdata/payload.bin";
    double best = 1e9, bestAnchor = 1e9;
    for (int round = 0; round < 3; ++round) {
        // The previous round deleted TempUpdata, so the folder and the packed input are made anew,
        // outside the timed call.
        fs::create_directories(entry.parent_path());
        fs::copy_file(container, entry, fs::copy_options::overwrite_existing);
        KoPatchUser user(nullptr);
        bool ok = true;
        best = std::min(best,
                        TimeSeconds([&] { ok = user.DoUnLzma("payload.bin", "TempUpdata\\payload.bin"); }));
        if (!ok || fs::file_size(decoded) != kPayloadSize) {
            std::fprintf(stderr, "bench_lzma_vs_xz: the engine failed to unpack\n");
            return 1;
        }
        // Without this, output left from an earlier round could satisfy the next round's size
        // check.
        fs::remove_all(dir.Path() / "TempUpdata");
        // With -dc xz writes to standard output, which goes to xz.out, so both sides end with a
        // file on disk.
        ChildRun anchor = RunChild({"xz", "--format=lzma", "-dc", stream.string()}, dir.Path() / "xz.out");
        if (anchor.exitCode != 0 || fs::file_size(dir.Path() / "xz.out") != kPayloadSize) {
            std::fprintf(stderr, "bench_lzma_vs_xz: xz failed\n");
            return 1;
        }
        bestAnchor = std::min(bestAnchor, anchor.seconds);
        fs::remove(dir.Path() / "xz.out");
    }
    Report("lzma_vs_xz", best / bestAnchor);
    return 0;
}
