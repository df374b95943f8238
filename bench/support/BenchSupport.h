#pragma once
// Small helpers for benchmark programs, which time our code against an anchor program (md5sum,
// curl, xz, ...) in the same run and print "<name> <value>" lines. Single-threaded use; no state.
//
//   TempDir dir;                                        // removed with everything in it
//   MakeFile(dir.Path() / "in.bin", 1ull << 30);        // 1 GiB of incompressible bytes
//   ChildRun anchor = RunChild({"md5sum", (dir.Path() / "in.bin").string()});
//   double ours = TimeSeconds([&] { ... });
//   Report("md5_speed", ours / anchor.seconds);
//   Report("md5_peak_mib", PeakRssOfSelfMiB());
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::bench {

// A fresh folder under TMPDIR (or /tmp), removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

enum class FileKind {
    Random,        // incompressible
    Compressible,  // text-like, compresses several times over
};

// Writes `size` bytes of `kind` to `path`, streaming (any size). The same seed gives the same bytes.
// Throws std::runtime_error when the file cannot be written.
void MakeFile(const std::filesystem::path& path, std::uint64_t size, FileKind kind = FileKind::Random,
              std::uint64_t seed = 1);

struct ChildRun {
    int exitCode = -1;  // -1 when it could not start or was killed by a signal
    double seconds = 0;
    double peakMiB = 0;  // the child's own peak resident memory
};

// Runs `argv` (found on PATH) with its standard output sent to `stdoutPath` and waits for it.
ChildRun RunChild(const std::vector<std::string>& argv,
                  const std::filesystem::path& stdoutPath = "/dev/null");

// Wall-clock seconds that `work` takes.
double TimeSeconds(const std::function<void()>& work);

// The peak resident memory of this process so far, in MiB.
double PeakRssOfSelfMiB();

// Prints "<name> <value>" on standard output, the line scripts/bench collects.
void Report(const std::string& name, double value);

}  // namespace velmora::bench
