#pragma once
// The disk serial text of a new device id, and the text rules of the disk probes: the serial of
// an ATA identify block, the hexadecimal serial of a storage descriptor, and the trim that every
// probe applies before it accepts a serial. The platform's device source hands over the first
// disk's serial as text, which goes through the same trim and acceptance test as a probe's.
// Reentrant; every buffer belongs to the call.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most of a serial that is kept (a 1024-byte buffer with its terminator).
inline constexpr size_t kSerialTextLimit = 1023;

// The platform's disk serial, cut to the limit and trimmed, into `serial`; returns its length
// when it begins with a letter or digit (accepted), else 0. `serial` holds the trimmed text either
// way, and its caller uses it either way.
size_t GetDiskSerialText(std::string& serial);

// The Windows letter-or-digit test of a byte widened as a signed value: ASCII letters and digits,
// and the bytes from 0x80 that land on letters of the halfwidth forms block.
bool IsSerialCharAlphaNumeric(char c);

// While the text does not begin with a letter or digit: drops every character after its last
// letter or digit, then its first character. Stops when the text is empty. A text that begins
// with a letter or digit is left as it is, trailing characters included.
void TrimSerialText(std::string& text);

// Words 10 to 19 of an identify block, each high byte first, without any zero byte or blank.
std::string IdentifySerialText(const std::array<uint16_t, 256>& identifyBlock);

// Reads the text in groups of four characters (past its end counts as '0'): characters 3-4, then
// 1-2, each as a hexadecimal byte (a non-hexadecimal character counts as 0); appends every
// non-zero byte to `output`.
void DecodeHexSerial(std::string_view text, std::string& output);
