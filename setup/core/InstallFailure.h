#pragma once
// What tells the user why an install stopped: the reason first, from the failed call's error code,
// then the file it stopped at. Any thread.
#include <cstdint>
#include <string>

struct InstallFailure {
    std::wstring reason;  // "Could not install: <reason>."
    std::wstring file;    // the file, in full; the box shortens it where it is too long to show
};

InstallFailure DescribeInstallFailure(const std::wstring& file, uint32_t error);

// The reason for a Windows error code as the user reads it ("access denied", "the disk is full",
// ...; "error <code>" for the rest).
std::wstring InstallErrorReason(uint32_t error);
