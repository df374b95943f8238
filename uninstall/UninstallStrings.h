#pragma once
// The uninstaller's string table: string resources of the program (uninstall/strings, linked
// by uninstall_strings() in uninstall/CMakeLists.txt).
#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_ABOUTBOX = 101;
inline constexpr uint32_t IDS_INSTALL_NOT_FOUND = 102;
inline constexpr uint32_t IDS_PROGRAM_RUNNING = 103;
inline constexpr uint32_t IDS_UNINSTALL_RUNNING = 104;  // another uninstaller removes it now

// The string with the id; empty when the program has no such string.
std::wstring LoadUninstallString(uint32_t id);
