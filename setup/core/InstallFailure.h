#pragma once
// The text that tells the user why an install stopped: the file it stopped at and the reason, from
// the failed call's error code. Any thread.
#include <cstdint>
#include <string>

// "Could not install <file>: <reason>."
std::wstring InstallFailureText(const std::wstring& file, uint32_t error);

// The reason for a Windows error code as the user reads it ("access denied", "the disk is full",
// ...; "error <code>" for the rest).
std::wstring InstallErrorReason(uint32_t error);
