#pragma once
// The body shared by the KoChecksum classes: the eight operations over one Crypto++ hash, which
// each class names in NewHash. A fresh hash object serves every call, so the objects hold no state
// and any thread may call any operation. Used only as the base of the KoChecksum_* classes.
#include <cstddef>
#include <memory>

#include "engine/core/KoChecksum.h"

namespace CryptoPP {
class HashTransformation;
}

class KoChecksumHashed : public KoChecksum {
public:
    bool Make(const uint8_t* data, uint32_t size, uint8_t* digest) override;
    bool MakeHex(const uint8_t* data, uint32_t size, std::string* hex) override;
    bool MakeString(const std::string& text, uint8_t* digest) override;
    bool MakeStringHex(const std::string& text, std::string* hex) override;
    bool MakeFile(const std::string& path, uint8_t* digest) override;
    bool MakeFileHex(const std::string& path, std::string* hex) override;

protected:
    // `digestSize` bytes per digest; `upperCaseStringHex` is the case of MakeStringHex alone (every
    // other text form is upper case).
    KoChecksumHashed(size_t digestSize, bool upperCaseStringHex)
        : digestSize_(digestSize), upperCaseStringHex_(upperCaseStringHex) {}

    virtual std::unique_ptr<CryptoPP::HashTransformation> NewHash() const = 0;

private:
    const size_t digestSize_;
    const bool upperCaseStringHex_;
};
