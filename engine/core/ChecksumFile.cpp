/*
 * Turns bytes, buffer digests and file digests into hexadecimal text through Crypto++ filter
 * chains. The caller supplies the hash, and each function appends to the caller's string without
 * clearing it.
 */
#include "engine/core/ChecksumFile.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <cstdio>
#include <memory>

#include "platform/base/Files.h"
#include "platform/base/Text.h"

namespace checksum_detail {

namespace {
constexpr size_t kReadBlock = 1 << 20;
}

void HexOfBytes(const uint8_t* bytes, size_t size, bool upperCase, std::string* hex) {
    // The source pumps all its input through the chain inside its constructor, so the text is
    // complete when this statement ends. Each filter owns and deletes the one attached to it.
    CryptoPP::ArraySource(bytes, size, true,
                          new CryptoPP::HexEncoder(new CryptoPP::StringSink(*hex), upperCase));
}

void HexOfBuffer(CryptoPP::HashTransformation& hash, const uint8_t* data, size_t size, bool upperCase,
                 std::string* hex) {
    CryptoPP::ArraySource(
        data, size, true,
        new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(*hex), upperCase)));
}

bool HexOfFile(CryptoPP::HashTransformation& hash, const std::string& path, std::string* hex) {
    if (path.empty() || hex == nullptr) {
        return false;
    }
    // The path is code page 936 text. Where that names nothing, the path may already be in this
    // platform's own narrow encoding (UTF-8), as the names made here are.
    std::string target = plat::Cp936ToUtf8(path);
    if (!plat::PathExists(target)) {
        target = path;
        if (!plat::PathExists(target)) {
            return false;
        }
    }
    if (plat::IsDirectory(target)) {
        return false;
    }
    FILE* file = plat::OpenFile(target, "rb");
    if (file == nullptr) {
        return false;
    }
    CryptoPP::HashFilter filter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(*hex), true));
    const std::unique_ptr<uint8_t[]> block(new uint8_t[kReadBlock]);
    size_t count;
    while ((count = fread(block.get(), 1, kReadBlock, file)) > 0) {
        filter.Put(block.get(), count);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before fclose.
    const bool readFailed = ferror(file) != 0;
    fclose(file);
    if (readFailed) {
        return false;
    }
    // The digest reaches `hex` only here, so a failed read leaves the string as it was.
    filter.MessageEnd();
    return true;
}

}  // namespace checksum_detail
