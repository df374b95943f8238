#pragma once
// SHA-1 digests (20 bytes) behind KoChecksum; MakeStringHex alone writes lower-case digits.
// One process-wide instance. See KoChecksum.h.
#include "engine/core/KoChecksumHashed.h"

class KoChecksum_SHA1 : public KoChecksumHashed {
public:
    static constexpr size_t kDigestSize = 20;
    // The process-wide instance, made on the first call (thread-safe) and never destroyed.
    static KoChecksum_SHA1* GetInstance();

    // The one lower-case form of the system (the device id is built from it).
    KoChecksum_SHA1() : KoChecksumHashed(kDigestSize, false) {}
    int GetType() override { return 3; }

protected:
    std::unique_ptr<CryptoPP::HashTransformation> NewHash() const override;
};
