/*
 * Supplies a new Crypto++ SHA-1 object for each digest operation of the shared base.
 */
#include "engine/core/KoChecksum_SHA1.h"

#include <cryptopp/sha.h>

KoChecksum_SHA1* KoChecksum_SHA1::GetInstance() {
    static KoChecksum_SHA1* const instance = new KoChecksum_SHA1();
    return instance;
}

std::unique_ptr<CryptoPP::HashTransformation> KoChecksum_SHA1::NewHash() const {
    return std::make_unique<CryptoPP::SHA1>();
}
