#pragma once
// What the game start looks up before it starts the game: whether the 64-bit runtime package is
// registered, the user's earlier answer to the runtime question (kept in "wqTempCacheFile" in the
// temporary folder), and whether the game's own graphics settings ask for Direct3D 12. Reentrant;
// any thread.
#include <string>

inline constexpr const char* kVcSection = "WQ_VC_Install_type";
inline constexpr const char* kVcDeclinedKey = "Launcher_mxrt_pail_Loacl";
inline constexpr const wchar_t* kUninstallKey32 =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr const wchar_t* kGameSettingsKey = L"SOFTWARE\\Norvane\\Velmora";

// A sub-key of the machine's 32-bit uninstall key whose name begins with "{" has a DisplayName
// that holds the runtime's name.
bool IsVcRuntimeInstalled();
// Runs "vcredist.exe" of the current folder and waits for it, at most 120 s; nothing when it is
// not there.
void RunVcRedist();
// Either graphics value of the game reads exactly "19".
bool WantsD3D12();
// The value of the user-hive key as text (binary data up to its first zero byte, a number as
// signed decimal, anything else as wide text); its registry type, or -1 with `text` unchanged.
int ReadRegistryValueText(const std::wstring& valueName, const std::wstring& keyPath, std::wstring& text);

// The path of "wqTempCacheFile" in the private temporary folder; empty when there is none, and
// then the flag reads 0 and is not written (logged).
std::string TempCacheFilePath();
int ReadTempCacheFlag(const char* section, const char* key);
bool WriteTempCacheFlag(const char* section, const char* key, int value);
// The INI number (default 0) and its writer (the value written as "%d").
int ReadIniInt(const std::string& file, const char* section, const char* key);
bool WriteIniInt(int value, const std::string& file, const char* section, const char* key);
