/*
 * Makes and applies binary diffs by running the external xdelta3 program and waiting for it to
 * end. Both operations go through RunXdelta and turn any non-zero result into 2. They are not
 * mirror images: MakePatch puts the diff tag in front of the program's output, while ApplyPatch
 * hands its diff to the program as it is, so the tag must be gone by then.
 */
#include "engine/patch/KoPatcher_xdelta.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/patch/ChunkTags.h"
#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

namespace {

constexpr const char* kSource = "KoPatcher_xdelta";

struct FileCloser {
    // unique_ptr skips the deleter for a null pointer, so a failed open never reaches fclose.
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Runs xdelta3 with the seven-word vector ("xdelta3", "-v", mode, "-s", a, b, c); the result is
// the program's exit code, or -1 when it could not be started.
int RunXdelta(const char* mode, const std::string& a, const std::string& b, const std::string& c) {
    // The word after "-s" is the source, so `a` is the old file in both modes. `b` is the input,
    // the new file for "-e" or the diff for "-d", and `c` is the output.
    std::vector<std::string> arguments = {
        XdeltaProgramPath(),  "-v", mode, "-s", plat::ToNativePath(a), plat::ToNativePath(b),
        plat::ToNativePath(c)};
    std::string output;
    uint32_t exitCode = 0;
    // There is no time limit, so the calling thread waits as long as the program runs. The
    // captured text is dropped; callers log only the code.
    if (!plat::RunHidden(plat::JoinCommandLine(arguments), plat::kInfinite, output, &exitCode)) {
        return -1;
    }
    return static_cast<int>(exitCode);
}

}  // namespace

std::string XdeltaProgramPath() {
    const char* configured = std::getenv("VELMORA_XDELTA3");
    // A variable that is set but empty counts as unset. The environment is read again on each run.
    return configured != nullptr && *configured != '\0' ? configured : "/usr/bin/xdelta3";
}

KoPatcher_xdelta* KoPatcher_xdelta::Instance() {
    static KoPatcher_xdelta* instance = new KoPatcher_xdelta;
    return instance;
}

int KoPatcher_xdelta::MakePatch(const std::string& oldFile, const std::string& newFile,
                                const std::string& output) {
    if (oldFile.empty() || newFile.empty() || output.empty()) {
        return 3;
    }
    int result = RunXdelta("-e", oldFile, newFile, output);
    if (result != 0) {
        WriteLog("FILE =%s, Line =%d,xdelta Fail ErrorCode = %d", kSource, __LINE__, result);
        return 2;
    }
    // A negative length leaves `in` null, so an unreadable size ends in the same result 4 as a
    // failed open.
    int64_t size = GetFileLength(output);
    FilePtr in(size < 0 ? nullptr : plat::OpenFile(output, "rb"));
    if (!in) {
        WriteLog("xdelta open file Fail ErrorCode = %d", static_cast<int>(plat::GetLastError()));
        WriteLog("FILE =%s, Line =%d,xdelta open file Fail ErrorCode = %d", kSource, __LINE__,
                 static_cast<int>(plat::GetLastError()));
        return 4;
    }
    // The whole diff is held in memory because the tag must go in front of it in the same file,
    // and opening that file with "wb" empties it.
    std::vector<unsigned char> delta(static_cast<size_t>(size));
    if (std::fread(delta.data(), 1, delta.size(), in.get()) != delta.size()) {
        WriteLog("FILE =%s, Line =%d,xdelta Fail fread Fail  ErrorCode = %d", kSource, __LINE__,
                 static_cast<int>(plat::GetLastError()));
        return 7;
    }
    in.reset();
    FilePtr out(plat::OpenFile(output, "wb"));
    if (!out) {
        WriteLog("FILE =%s, Line =%d,xdelta Fail open Fail  ErrorCode = %d", kSource, __LINE__,
                 static_cast<int>(plat::GetLastError()));
        return 4;
    }
    bool written = std::fwrite(kDiffTag, 1, kChunkTagSize, out.get()) == kChunkTagSize &&
                   std::fwrite(delta.data(), 1, delta.size(), out.get()) == delta.size();
    // Closing flushes the buffered bytes, so a full disk may show only here. release() keeps the
    // deleter from closing the file a second time.
    if (std::fclose(out.release()) != 0) {
        written = false;
    }
    if (!written) {
        WriteLog("FILE =%s, Line =%d,xdelta Fail Write Fail  ErrorCode = %d", kSource, __LINE__,
                 static_cast<int>(plat::GetLastError()));
        return 7;
    }
    return 0;
}

int KoPatcher_xdelta::ApplyPatch(const std::string& oldFile, const std::string& diff,
                                 const std::string& output) {
    // xdelta3 does not overwrite an existing file unless forced. The old output is gone even if
    // the run then fails, so `output` must not name `oldFile` or `diff`.
    plat::DeleteFile(output);
    int result = RunXdelta("-d", oldFile, diff, output);
    if (result != 0) {
        WriteLog("FILE =%s, Line =%d,xdelta Fail ErrorCode = %d", kSource, __LINE__, result);
        return 2;
    }
    return 0;
}
