#include "engine/core/KoChecksum_CRC.h"

#include <cryptopp/cryptlib.h>
#include <zlib.h>

#include <cstring>

namespace {

// zlib's CRC-32 behind Crypto++'s hash interface, which the shared file and text forms drive.
// zlib's is several times faster than Crypto++'s table, and the repair digests whole clients.
class ZlibCrc32 : public CryptoPP::HashTransformation {
public:
    void Update(const CryptoPP::byte* input, size_t length) override { crc_ = crc32_z(crc_, input, length); }
    unsigned int DigestSize() const override { return KoChecksum_CRC::kDigestSize; }
    void TruncatedFinal(CryptoPP::byte* digest, size_t digestSize) override {
        ThrowIfInvalidTruncatedSize(digestSize);
        const CryptoPP::byte bytes[KoChecksum_CRC::kDigestSize] = {
            static_cast<CryptoPP::byte>(crc_), static_cast<CryptoPP::byte>(crc_ >> 8),
            static_cast<CryptoPP::byte>(crc_ >> 16), static_cast<CryptoPP::byte>(crc_ >> 24)};
        std::memcpy(digest, bytes, digestSize);
        crc_ = crc32_z(0, Z_NULL, 0);
    }
    std::string AlgorithmName() const override { return "CRC32"; }

private:
    uLong crc_ = crc32_z(0, Z_NULL, 0);
};

}  // namespace

KoChecksum_CRC* KoChecksum_CRC::GetInstance() {
    static KoChecksum_CRC* const instance = new KoChecksum_CRC();
    return instance;
}

std::unique_ptr<CryptoPP::HashTransformation> KoChecksum_CRC::NewHash() const {
    return std::make_unique<ZlibCrc32>();
}
