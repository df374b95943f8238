#pragma once
// CRC-32 (IEEE 802.3, as zlib) behind KoChecksum; the 4 digest bytes are the CRC value least
// significant byte first, so "123456789" gives 2639F4CB. One process-wide instance.
#include "engine/core/KoChecksumHashed.h"

class KoChecksum_CRC : public KoChecksumHashed {
public:
    static constexpr size_t kDigestSize = 4;
    // The process-wide instance, made on the first call (thread-safe) and never destroyed.
    static KoChecksum_CRC* GetInstance();

    KoChecksum_CRC() : KoChecksumHashed(kDigestSize, true) {}
    int GetType() override { return 1; }

protected:
    std::unique_ptr<CryptoPP::HashTransformation> NewHash() const override;
};
