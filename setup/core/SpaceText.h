#pragma once
// The size texts of the installer window: a byte count as GB, MB, KB or bytes, and the free space
// where a folder would be made. Any thread.
#include <cstdint>
#include <string>

// "%0.2fGB" above 2^30 bytes, "%0.2fMB" above 2^20, "%0.2fKB" above 1024, else "%dByte"; the
// thresholds are strict (exactly 2^30 bytes is "1024.00MB").
std::wstring FormatByteSize(uint64_t bytes);
// FormatByteSize of the space this user may use on the volume of the nearest existing folder of
// `path`; empty when it cannot be read (a path with a drive letter included, which this platform
// does not have).
std::wstring GetDriveFreeSpace(const std::wstring& path);
