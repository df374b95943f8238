#pragma once
// What tells the user why an install stopped: the reason first, from the failed call's error code
// or from what became of the install folder, then the file or folder it stopped at. Any thread.
#include <cstdint>
#include <string>

struct InstallFailure {
    std::wstring reason;  // "Could not install: <reason>." and the like
    std::wstring file;    // the file, in full; the box shortens it where it is too long to show
};

InstallFailure DescribeInstallFailure(const std::wstring& file, uint32_t error);

// The reason for a Windows error code as the user reads it ("access denied", "the disk is full",
// ...; "error <code>" for the rest).
std::wstring InstallErrorReason(uint32_t error);

// Why setup would not use a folder, or left it before its entry: each case its own text.
enum class FolderRefusal {
    kOtherFiles,  // it holds files that are neither an earlier installation nor setup's own
    kOtherSetup,  // another setup holds it while it installs there
    kMoved,       // its path no longer leads to it: moved away, or another folder put in its place
    kMounted,     // another volume was mounted on its path
    kLinked,      // its path leads through a link now
};
InstallFailure DescribeFolderRefusal(FolderRefusal refusal, const std::wstring& folder);

// The install is complete, but its launcher did not start.
InstallFailure DescribeLauncherStartFailure(const std::wstring& launcher, uint32_t error);
