#pragma once
// The starter's road: the program copies itself into a private folder of the user's temporary
// folder and starts that copy with "-runbin", so that the removal can delete the program file
// while the copy runs. Main thread, before any window exists.
#include <functional>
#include <string>

// The text whose presence anywhere on the command line (program path included, letter case
// significant) makes the process the window process.
inline constexpr char kRunbinSwitch[] = "-runbin";
bool IsWindowProcessCommandLine(const std::string& commandLine);

// <temporary folder>\<key name>, and ~un.bin in it.
std::string TemporaryCopyFolder();
std::string TemporaryCopyPath();

// Replaces a stale copy and copies the program file named by `ownProgramPath` (asked again for
// every attempt), each step tried once and retried up to 20 times 100 ms apart; then starts the
// copy with "-runbin" and does not wait for it. False, with nothing started, when the folder is
// not this user's private folder or a step still failed after its retries.
bool RelaunchFromTemporaryCopy(const std::function<std::string()>& ownProgramPath);
