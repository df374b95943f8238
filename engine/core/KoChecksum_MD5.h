#pragma once
// MD5 digests (16 bytes) behind KoChecksum; one process-wide instance. See KoChecksum.h.
#include "engine/core/KoChecksumHashed.h"

class KoChecksum_MD5 : public KoChecksumHashed {
public:
    static constexpr size_t kDigestSize = 16;
    // The process-wide instance, made on the first call (thread-safe) and never destroyed.
    static KoChecksum_MD5* GetInstance();

    KoChecksum_MD5() : KoChecksumHashed(kDigestSize, true) {}
    int GetType() override { return 3; }

protected:
    std::unique_ptr<CryptoPP::HashTransformation> NewHash() const override;
};
