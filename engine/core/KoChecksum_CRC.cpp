#include "engine/core/KoChecksum_CRC.h"

#include <cryptopp/crc.h>

KoChecksum_CRC* KoChecksum_CRC::GetInstance() {
    static KoChecksum_CRC* const instance = new KoChecksum_CRC();
    return instance;
}

std::unique_ptr<CryptoPP::HashTransformation> KoChecksum_CRC::NewHash() const {
    return std::make_unique<CryptoPP::CRC32>();
}
