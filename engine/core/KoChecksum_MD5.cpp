/*
 * Supplies the MD5 hash object on which the shared digest operations run.
 */
#include "engine/core/KoChecksum_MD5.h"

// Must come before md5.h, since it makes Crypto++ offer MD5 under the Weak namespace used below.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

KoChecksum_MD5* KoChecksum_MD5::GetInstance() {
    static KoChecksum_MD5* const instance = new KoChecksum_MD5();
    return instance;
}

std::unique_ptr<CryptoPP::HashTransformation> KoChecksum_MD5::NewHash() const {
    return std::make_unique<CryptoPP::Weak::MD5>();
}
