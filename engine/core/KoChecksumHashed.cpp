/*
 * Runs each digest operation on a new hash object from NewHash. Buffers are hashed in memory,
 * while both file forms go through the streaming hex helper, so the raw file digest is decoded
 * back from its text. Null or empty input is refused before an output is written.
 */
#include "engine/core/KoChecksumHashed.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <cstring>
#include <vector>

#include "engine/core/ChecksumFile.h"

bool KoChecksumHashed::Make(const uint8_t* data, uint32_t size, uint8_t* digest) {
    if (data == nullptr || size == 0 || digest == nullptr) {
        return false;
    }
    NewHash()->CalculateDigest(digest, data, size);
    return true;
}

bool KoChecksumHashed::MakeHex(const uint8_t* data, uint32_t size, std::string* hex) {
    if (data == nullptr || size == 0 || hex == nullptr) {
        return false;
    }
    std::vector<uint8_t> digest(digestSize_);
    if (!Make(data, size, digest.data())) {
        return false;
    }
    checksum_detail::HexOfBytes(digest.data(), digest.size(), true, hex);
    return true;
}

bool KoChecksumHashed::MakeString(const std::string& text, uint8_t* digest) {
    if (text.empty() || digest == nullptr) {
        return false;
    }
    return Make(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), digest);
}

bool KoChecksumHashed::MakeStringHex(const std::string& text, std::string* hex) {
    if (text.empty() || hex == nullptr) {
        return false;
    }
    // Only here does the digit case depend on the class; MakeHex passes a fixed upper case.
    checksum_detail::HexOfBuffer(*NewHash(), reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                 upperCaseStringHex_, hex);
    return true;
}

bool KoChecksumHashed::MakeFile(const std::string& path, uint8_t* digest) {
    if (path.empty() || digest == nullptr) {
        return false;
    }
    std::string hex;
    if (!MakeFileHex(path, &hex)) {
        return false;
    }
    std::string bytes;
    // The true argument pumps all the input at once, so the bytes are complete after this line.
    // Each Crypto++ filter owns and deletes the one attached to it, which is why the plain new
    // needs no delete.
    CryptoPP::StringSource(hex, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(bytes)));
    // Keeps the copy below within the digestSize_ bytes that the caller provides.
    if (bytes.empty() || bytes.size() > digestSize_) {
        return false;
    }
    std::memcpy(digest, bytes.data(), bytes.size());
    return true;
}

bool KoChecksumHashed::MakeFileHex(const std::string& path, std::string* hex) {
    return checksum_detail::HexOfFile(*NewHash(), path, hex);
}
