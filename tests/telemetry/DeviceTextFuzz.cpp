// Fuzzes the text rules of the device identity with arbitrary bytes: the adapter listing's
// parser, the serial trim and the two serial decoders must stay inside their input and keep their
// promises on any text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "telemetry/DiskSerial.h"
#include "telemetry/MacAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    std::string mac;
    if (ParseIpconfigMac(text, mac) > kMacTextLength || mac.size() > kMacTextLength)
        abort();

    std::string trimmed = text;
    TrimSerialText(trimmed);
    if (text.find(trimmed) == std::string::npos)
        abort();
    if (!trimmed.empty() && !IsSerialCharAlphaNumeric(trimmed.front()))
        abort();

    std::string decoded;
    DecodeHexSerial(text, decoded);
    if (decoded.size() > (size + 3) / 4 * 2 || decoded.find('\0') != std::string::npos)
        abort();

    std::array<uint16_t, 256> block{};
    std::memcpy(block.data(), data, std::min(size, sizeof block));
    if (IdentifySerialText(block).size() > 20)
        abort();
    return 0;
}
