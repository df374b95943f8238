#pragma once
// The uninstaller's string table.
#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_ABOUTBOX = 101;
inline constexpr uint32_t IDS_INSTALL_NOT_FOUND = 102;
inline constexpr uint32_t IDS_PROGRAM_RUNNING = 103;

// The string with the id; empty for an unknown id.
std::wstring LoadUninstallString(uint32_t id);
