/*
 * Decodes an XOR-encoded container file in place. DecodeCryptFile reads the file whole, decodes
 * and checks the head, decodes the body behind it and compares the body's CRC with the one in the
 * head. Only when they match is the file replaced by the plain body, so a damaged container stays
 * as it is.
 */
#include "engine/core/CryptFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/KoChecksum_CRC.h"
#include "engine/core/Log.h"
#include "platform/base/Files.h"

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr const char* kEmptyBodyCrc = "00000000";

// Reads the whole file; false when it cannot be opened or read, or reaches the size limit
// (`tooLarge` is then set).
bool ReadLimited(const std::string& path, std::vector<uint8_t>& data, bool& tooLarge) {
    tooLarge = false;
    FILE* file = plat::OpenFile(path, "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t block[kReadBlock];
    size_t count;
    do {
        count = fread(block, 1, sizeof(block), file);
        data.insert(data.end(), block, block + count);
        // A file of exactly kCryptFileLimit bytes is already refused. Checking after each block
        // keeps a huge file from being read into memory whole.
        tooLarge = data.size() >= kCryptFileLimit;
    } while (count > 0 && !tooLarge);
    const bool readFailed = ferror(file) != 0;
    fclose(file);
    return !readFailed && !tooLarge;
}

std::string CrcHexOf(const std::vector<uint8_t>& body) {
    // An empty body has a fixed text, so the CRC class is never handed an empty buffer.
    if (body.empty()) {
        return kEmptyBodyCrc;
    }
    std::string hex;
    KoChecksum_CRC::GetInstance()->MakeHex(body.data(), static_cast<uint32_t>(body.size()), &hex);
    return hex;
}

// Puts the plain body in place of the container: written beside it, then renamed over it, so
// the container stays whole until its replacement is.
bool ReplaceWithBody(const std::string& path, const std::vector<uint8_t>& body) {
    const std::string beside = path + ".~plain";
    FILE* file = plat::OpenFile(beside, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = body.empty() || fwrite(body.data(), 1, body.size(), file) == body.size();
    // fclose writes out what is still buffered, so its failure counts as a failed write and the
    // container is kept.
    const bool closed = fclose(file) == 0;
    const uint32_t attributes = plat::GetFileAttributes(path);
    if (attributes != plat::kInvalidFileAttributes && (attributes & plat::kAttributeReadOnly) != 0) {
        plat::SetFileAttributes(path, attributes & ~plat::kAttributeReadOnly);
    }
    if (!written || !closed || !plat::MoveFile(beside, path, true)) {
        plat::DeleteFile(beside);
        return false;
    }
    return true;
}

}  // namespace

bool DecodeCryptHead(const uint8_t* data, const uint8_t* keyTable, uint8_t* head) {
    // Decoded into a local copy first, so `head` is left untouched when the check text does not
    // match. `data` and `keyTable` must each hold at least kCryptHeadSize bytes.
    uint8_t plain[kCryptHeadSize];
    for (size_t i = 0; i < kCryptHeadSize; ++i) {
        plain[i] = data[i] ^ keyTable[i];
    }
    if (strncmp(reinterpret_cast<const char*>(plain), kCryptCheckText, sizeof(kCryptCheckText)) != 0) {
        return false;
    }
    if (head != nullptr) {
        std::memcpy(head, plain, kCryptHeadSize);
    }
    return true;
}

bool DecodeCryptFile(const uint8_t* keyTable, std::string path) {
    std::vector<uint8_t> data;
    bool tooLarge = false;
    if (!ReadLimited(path, data, tooLarge)) {
        return false;
    }
    CryptHead head;
    // The length is tested first because DecodeCryptHead reads a full head without checking.
    if (data.size() < kCryptHeadSize ||
        !DecodeCryptHead(data.data(), keyTable, reinterpret_cast<uint8_t*>(&head))) {
        return true;  // not a container: plain text already
    }
    std::vector<uint8_t> body(data.begin() + kCryptHeadSize, data.end());
    CryptXor(body.data(), body.size(), kCryptHeadSize, keyTable);

    // The CRC covers the decoded body, so it can only be taken after CryptXor.
    const std::string crc = CrcHexOf(body);
    // Comparing lengths first keeps memcmp within both texts. The match is case-sensitive.
    if (crc.size() != sizeof(head.crcHex) || std::memcmp(crc.data(), head.crcHex, sizeof(head.crcHex)) != 0) {
        // Built with an explicit length, so the log does not depend on a terminator in crcHex.
        const std::string headCrc(head.crcHex, sizeof(head.crcHex));
        WriteLog("memcmp Error strCrc = %s cryptHead =%s", crc.c_str(), headCrc.c_str());
        return false;
    }
    return ReplaceWithBody(path, body);
}

std::string GetUnCyptTempPath() {
    const std::string folder = plat::GetTempFolder();
    // Without a temp folder the result is empty rather than a bare file name, which would point
    // into the current folder.
    return folder.empty() ? std::string() : folder + "GameInfo.ini.UnCypt";
}
