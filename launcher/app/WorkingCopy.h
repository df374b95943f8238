#pragma once
// The starter's file steps in the current folder: the log rotation and the working copy
// `Launch.bin` of `Launcher.exe`. Each copy step is retried every 100 ms, up to 20 more times,
// through the given sleep (tests count the waits instead of waiting). Current folder only; the
// starter runs them on its one thread.
#include <cstdint>
#include <functional>
#include <string>

using SleepFunction = std::function<void(uint32_t milliseconds)>;

inline constexpr uint32_t kCopyRetryMilliseconds = 100;
inline constexpr int kCopyRetries = 20;

// Deletes "Launch.log.bak" and renames "Launch.log" to it; failures are ignored.
void RotateLaunchLog();
// Runs `step` until it succeeds, at most 1 + kCopyRetries times with a wait before each retry;
// after the last failure it waits once more and returns false.
bool RetryCopyStep(const std::function<bool()>& step, const SleepFunction& sleep);
enum class WorkingCopyResult {
    kMade,
    kNotWritable,       // the old copy cannot be deleted or the new one cannot be written
    kNoShippedProgram,  // there is no "Launcher.exe" to copy (not the launcher folder)
};
// Deletes an existing "Launch.bin" (attributes cleared first) and copies "Launcher.exe" to it.
// On failure (a step that failed every time) *why names the step and its error.
WorkingCopyResult MakeWorkingCopy(const SleepFunction& sleep, std::string* why);
