#pragma once
// Device sources for the device identity. Thread-safe; none blocks for long. Results are the
// caller's.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The folder the two sources below read as "/sys" ("/sys" unless set): tests point it at a small
// tree of their own.
void SetDeviceSourceRoot(const std::string& root);

// MAC addresses of the Ethernet-like network adapters, loopback and all-zero addresses skipped,
// hardware adapters first, each in name order, as "AA-BB-CC-DD-EE-FF" (upper case, 17
// characters: the form of the "Physical Address" line of "ipconfig /all").
std::vector<std::string> GetMacAddresses();
// The serial number of the first disk that reports one (one that holds more than blanks), as the
// disk reports it: only the line end of the system's file is removed, and zero bytes; its blanks
// are left to the caller's own rules. "" when no disk reports one.
std::string GetDiskSerial();

// A GUID as Windows holds one (the fields a caller formats itself, e.g. "%08x-%04x-...").
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
// A new random version-4 GUID.
Guid NewGuidValue();
// The same as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case).
std::string NewGuid();

}  // namespace plat
