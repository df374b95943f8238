#pragma once
// The device id and the campaign id that every telemetry record carries. The device id
// ("DARAZOD", U+0002, the hardware id, U+0002, a new GUID; 85 characters when complete) is made
// once per user account and kept in the user hive; the launcher and the installer share it.
// Any thread. The first creation is serialised between the threads of a process and between
// processes, so that all of them store and use one id; an id that cannot be stored is kept by
// the process and used for the rest of its life.
#include <string>

inline constexpr const wchar_t* kDeviceIdValueName = L"deviceid_h1602965840";
inline constexpr const wchar_t* kCampaignIdValueName = L"gclidshort";
inline constexpr wchar_t kDeviceIdSeparator = L'\x02';

// The stored id; when none can be read, one made now (and stored, as REG_BINARY UTF-8 bytes).
std::wstring GetDeviceId();
// A new id from GetHardwareId and NewGuidText; the parts that cannot be made are empty.
std::wstring NewDeviceId();
// SHA-1 of the MAC text followed by the disk serial text, 40 lower-case hexadecimal digits;
// empty when both texts are empty.
std::wstring GetHardwareId();
// A new GUID as 36 lower-case characters "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
std::wstring NewGuidText();
// "gclid", U+0002 and the stored campaign id; empty when none (or an empty one) is stored.
std::wstring GetGclidText();
