#pragma once
// The uninstaller's string table: string resources of the program (uninstall/strings, linked
// by uninstall_strings() in uninstall/CMakeLists.txt).
#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_ABOUTBOX = 101;
inline constexpr uint32_t IDS_INSTALL_NOT_FOUND = 102;
inline constexpr uint32_t IDS_PROGRAM_RUNNING = 103;
inline constexpr uint32_t IDS_UNINSTALL_RUNNING = 104;  // another uninstaller removes it now
// The removal cannot go on, for the reason in place of its "%s" (UninstallFailure): no lock keeps
// other uninstallers out, the uninstall entry cannot be deleted, or it cannot be read.
inline constexpr uint32_t IDS_NO_UNINSTALL_LOCK = 105;
inline constexpr uint32_t IDS_ENTRY_NOT_REMOVABLE = 106;
inline constexpr uint32_t IDS_ENTRY_NOT_READABLE = 107;

// The string with the id; empty when the program has no such string.
std::wstring LoadUninstallString(uint32_t id);

// The string with the id, its "%s" replaced by the reason for the error (a Windows code).
std::wstring UninstallFailure(uint32_t id, uint32_t error);
