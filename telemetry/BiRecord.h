#pragma once
// The telemetry record: one text of 18 fields joined by U+0001 (time, device id, fixed values,
// campaign id, the content of "wqbiID", event name and parameter). Any thread; building a record
// may create the device id (DeviceId.h).
#include <string>

inline constexpr wchar_t kBiFieldSeparator = L'\x01';
inline constexpr int kBiFieldCount = 18;
// The optional file in the current folder whose content becomes field 16.
inline constexpr const char* kBiIdFileName = "wqbiID";

std::wstring BuildBiRecord(const std::wstring& eventName, const std::wstring& parameter);
// The local time as "%Y-%m-%d %H:%M:%S".
std::wstring GetBiTimeText();
// The whole content of "wqbiID" read as UTF-8 (line ends included, cut at a NUL byte); empty when
// the file is missing or cannot be read.
std::wstring ReadBiIdFile();
// GetGclidText, or "pc" when it is empty.
std::wstring GetGclidOrPc();
