/*
 * Builds input files, runs anchor programs as child processes, and measures time and peak memory.
 * File contents come from a seeded generator and are written one piece at a time, so memory use
 * does not grow with file size. A child is forked, followed through a close-on-exec pipe until its
 * exec, then polled while its memory peak is sampled from /proc. Folder and file failures throw,
 * whereas a child that cannot run shows up only in the returned ChildRun.
 */
#include "bench/support/BenchSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace velmora::bench {
namespace {

// Keep this a multiple of 8: FillRandom writes whole 8-byte words and would leave a shorter tail
// unfilled.
constexpr std::size_t kPiece = 1 << 20;

// A xorshift step. State 0 would map to 0 for good, so callers must start from a nonzero state.
std::uint64_t NextRandom(std::uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

void FillRandom(std::vector<char>& piece, std::uint64_t& state) {
    for (std::size_t i = 0; i + 8 <= piece.size(); i += 8) {
        std::uint64_t value = NextRandom(state);
        // Low byte first, so the bytes do not depend on the host's byte order.
        for (int b = 0; b < 8; ++b) {
            piece[i + b] = static_cast<char>(value >> (8 * b));
        }
    }
}

// Words from a small vocabulary with random choices: redundant like logs or game data tables.
void FillCompressible(std::vector<char>& piece, std::uint64_t& state) {
    static const char* const kWords[] = {"launcher ", "patch ",  "version ", "file ",  "data ",     "0042 ",
                                         "texture ",  "sound\n", "level ",   "1.0.3 ", "checksum ", "ok\n"};
    std::size_t at = 0;
    while (at < piece.size()) {
        const char* word = kWords[NextRandom(state) % std::size(kWords)];
        // The last word is cut where the piece ends, and the next piece starts with a fresh word.
        for (; *word != '\0' && at < piece.size(); ++word) {
            piece[at++] = *word;
        }
    }
}

// Both VmHWM and Linux's ru_maxrss count in KiB.
double MiBFromKiB(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

// The peak resident memory of the program `pid` runs now (VmHWM), or 0 once it has ended.
long HighWaterKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // Skips the six characters of the label; atol passes over the blanks and stops at the
            // unit.
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/velmora-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder from " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void MakeFile(const std::filesystem::path& path, std::uint64_t size, FileKind kind, std::uint64_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> piece(kPiece);
    // The added 1 gives seed 0 the state 1 instead of the stuck state 0.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::uint64_t left = size; left > 0;) {
        if (kind == FileKind::Random) {
            FillRandom(piece, state);
        } else {
            FillCompressible(piece, state);
        }
        // The piece is always filled whole but the last write is cut: 1.5 MiB goes out as 1 MiB
        // and then 0.5 MiB.
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        out.write(piece.data(), static_cast<std::streamsize>(count));
        left -= count;
    }
    // Stream errors are sticky, so this one check also catches a failed open or an earlier failed
    // write.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

ChildRun RunChild(const std::vector<std::string>& argv, const std::filesystem::path& stdoutPath) {
    ChildRun run;
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // execvp wants non-const pointers; they borrow the strings of argv, which outlive the
        // call.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    // The pipe closes at the child's exec, so sampling starts on the new program, not on our copy.
    int execDone[2];
    if (pipe2(execDone, O_CLOEXEC) != 0) {
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The dup2 copy does not inherit close-on-exec, so only standard output stays open in the
        // new program.
        if (out >= 0 && dup2(out, STDOUT_FILENO) >= 0) {
            execvp(args[0], args.data());
        }
        // Reached when the output file or the exec fails. _exit avoids flushing stdio buffers
        // copied from the parent.
        _exit(127);
    }
    ::close(execDone[1]);
    char ignored = 0;
    // Nothing is ever written to the pipe: read returns 0 once the child's end closes, at exec or
    // at exit. Only an interrupted read is retried.
    while (child > 0 && ::read(execDone[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::close(execDone[0]);
    if (child < 0) {
        return run;
    }

    // The child's rusage peak counts the pages it shared with us right after fork, so the peak of
    // its own program is sampled from /proc while it runs; the rusage value is the fallback.
    int status = 0;
    rusage usage{};
    long sampledKiB = 0;
    pid_t done = 0;
    // WNOHANG returns 0 while the child runs. The 2 ms sleep bounds the sampling cost but can add
    // about that much to the measured time.
    while ((done = wait4(child, &status, WNOHANG, &usage)) == 0) {
        sampledKiB = std::max(sampledKiB, HighWaterKiB(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (done != child) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = MiBFromKiB(sampledKiB > 0 ? sampledKiB : usage.ru_maxrss);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double TimeSeconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PeakRssOfSelfMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return MiBFromKiB(usage.ru_maxrss);
}

void Report(const std::string& name, double value) {
    std::printf("%s %.3f\n", name.c_str(), value);
    std::fflush(stdout);
}

}  // namespace velmora::bench
