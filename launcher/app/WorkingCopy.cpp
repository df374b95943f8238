/*
 * Rotates a log and replaces the working copy through relative names, so the current folder must
 * be set beforehand. Deleting and copying share one retry loop; the copy starts only once the old
 * file is out of the way, and the first step to run out of tries decides the result.
 */
#include "launcher/app/WorkingCopy.h"

#include <string>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"

namespace {

constexpr const char* kLog = "Launch.log";
constexpr const char* kLogBackup = "Launch.log.bak";
constexpr const char* kShippedProgram = "Launcher.exe";
constexpr const char* kWorkingCopy = "Launch.bin";

}  // namespace

void RotateLaunchLog() {
    plat::DeleteFile(kLogBackup);
    plat::MoveFile(kLog, kLogBackup, false);
}

bool RetryCopyStep(const std::function<bool()>& step, const SleepFunction& sleep) {
    if (step()) {
        return true;
    }
    for (int retry = 0; retry < kCopyRetries; ++retry) {
        sleep(kCopyRetryMilliseconds);
        if (step()) {
            return true;
        }
    }
    // With 20 retries a step that keeps failing runs 21 times and sleeps 21 times, 2100 ms in all.
    sleep(kCopyRetryMilliseconds);
    return false;
}

WorkingCopyResult MakeWorkingCopy(const SleepFunction& sleep, std::string* why) {
    if (plat::PathExists(kWorkingCopy)) {
        const bool deleted = RetryCopyStep(
            [] {
                // Inside the step, so each retry clears the attributes again before deleting.
                plat::SetFileAttributes(kWorkingCopy, plat::kAttributeNormal);
                return plat::DeleteFile(kWorkingCopy);
            },
            sleep);
        if (!deleted) {
            *why = "the old Launch.bin cannot be deleted, error " + std::to_string(plat::GetLastError());
            return WorkingCopyResult::kNotWritable;
        }
    }
    if (!RetryCopyStep([] { return plat::CopyFile(kShippedProgram, kWorkingCopy, false); }, sleep)) {
        *why = "Launcher.exe cannot be copied to Launch.bin, error " + std::to_string(plat::GetLastError());
        // Asked after the error number is read, so this check cannot change it.
        return plat::PathExists(kShippedProgram) ? WorkingCopyResult::kNotWritable
                                                 : WorkingCopyResult::kNoShippedProgram;
    }
    return WorkingCopyResult::kMade;
}
