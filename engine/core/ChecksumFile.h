#pragma once
// The shared body of the checksum classes: hashing buffers and streaming files through a Crypto++
// hash filter into a hex encoder. Used only by KoChecksumHashed.
#include <cryptopp/cryptlib.h>

#include <cstdint>
#include <string>

namespace checksum_detail {

// The bytes as hexadecimal text appended to `hex`.
void HexOfBytes(const uint8_t* bytes, size_t size, bool upperCase, std::string* hex);

// Digest of the buffer as hexadecimal text appended to `hex`.
void HexOfBuffer(CryptoPP::HashTransformation& hash, const uint8_t* data, size_t size, bool upperCase,
                 std::string* hex);

// Streams the file (a code page 936 path, converted here: the process locale is never touched;
// a path that names nothing so converted is tried as UTF-8)
// through the hash into upper-case hex appended to `hex`. False when the path is empty, names
// nothing or a folder, or the file cannot be opened or read.
bool HexOfFile(CryptoPP::HashTransformation& hash, const std::string& path, std::string* hex);

}  // namespace checksum_detail
