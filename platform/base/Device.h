#pragma once
// Device sources for the device identity. Thread-safe; none blocks for long.
#include <string>
#include <vector>

namespace plat {

// MAC addresses of the network adapters, loopback skipped, as "AA-BB-CC-DD-EE-FF".
std::vector<std::string> GetMacAddresses();
// The serial number of the first disk that reports one, trimmed; "" when none does.
std::string GetDiskSerial();
// A new random version-4 GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case).
std::string NewGuid();

}  // namespace plat
