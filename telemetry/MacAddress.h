#pragma once
// The MAC text of a new device id: the first adapter's address as "ipconfig /all" prints it
// ("00-1A-2B-3C-4D-5E"). This platform has no ipconfig program; its adapter list comes from the
// platform's device sources and is put in the program's text form, which the parser below reads
// as it would read the program's output. Reentrant; every buffer belongs to the call.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The most the parser copies after the label, and the length of a whole address.
inline constexpr size_t kMacTextLength = 17;
// The most of the listing that is read, as one read of the program's output would.
inline constexpr size_t kIpconfigReadLimit = 4096;

// The adapters in the text form of "ipconfig /all".
std::string FormatIpconfigText(const std::vector<std::string>& macAddresses);

// Finds the first "Physical Address" label (else the code page 936 label of a Chinese system),
// then the first ": " after it, and puts at most 17 bytes that follow into `mac`. Returns the
// count copied; 0 (and `mac` untouched) when a label or the ": " is missing.
size_t ParseIpconfigMac(std::string_view ipconfigText, std::string& mac);

// ParseIpconfigMac over the platform's adapter list.
size_t GetMacFromIpconfig(std::string& mac);

// The node field of a sequential UUID; this platform has no such source, so it never writes and
// returns false.
bool GetMacFromUuid(std::string& mac);

// Empties `mac`, then fills it from GetMacFromIpconfig; when that gives other than 17 characters,
// GetMacFromUuid may replace it.
void GetMacAddressText(std::string& mac);
