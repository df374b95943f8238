#pragma once
// The installer's telemetry events and their details; each goes out through SendBiEvent
// (telemetry/BiEvent.h), on a thread of its own.
#include <string>

inline constexpr const wchar_t* kInstallStartEvent = L"LE_PC_InstallStart";
inline constexpr const wchar_t* kInstallSuccessEvent = L"LE_PC_InstallSuccess";
inline constexpr const wchar_t* kInstallFailEvent = L"LE_PC_InstallFail";

inline constexpr const wchar_t* kFailReadFile = L"read file";
inline constexpr const wchar_t* kFailCreateDir = L"create dir";
inline constexpr const wchar_t* kFailFindResource = L"find resource";
inline constexpr const wchar_t* kFailReadResource = L"read resource";
inline constexpr const wchar_t* kFailWriteFile = L"write file";

// "LE_PC_InstallFail" with the detail; the calling thread's last error stays as it was, so the
// failure can still be told to the user.
void SendInstallFail(const std::wstring& detail);
