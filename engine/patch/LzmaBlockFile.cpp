#include "engine/patch/LzmaBlockFile.h"

#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <lzma/LzmaDec.h>
}

namespace {

uint32_t ReadLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void* SdkAlloc(void*, size_t size) {
    return ::operator new(size, std::nothrow);
}
void SdkFree(void*, void* address) {
    ::operator delete(address);
}
ISzAlloc sdkAllocator = {SdkAlloc, SdkFree};

// Lives from the first decode to process exit and keeps its largest size.
std::vector<unsigned char>& OutputBuffer() {
    static std::vector<unsigned char> buffer;
    return buffer;
}

}  // namespace

bool ParseLzmaBlockHead(const unsigned char* head, LzmaBlockHead& out) {
    if (std::memcmp(head, "LZMA", 4) != 0) {
        return false;
    }
    out.unpackedSize = ReadLittleEndian32(head + 4);
    out.blockSize = ReadLittleEndian32(head + 8);
    return true;
}

bool DecodeLzmaBlock(const unsigned char* block, size_t* length, size_t blockSize, unsigned char** data) {
    std::vector<unsigned char>& buffer = OutputBuffer();
    if (block == nullptr || length == nullptr || data == nullptr || blockSize < kLzmaBlockDataOffset) {
        return false;
    }
    LzmaBlockHead head;
    if (!ParseLzmaBlockHead(block, head) || head.unpackedSize > kMaxLzmaBlockUnpackedSize ||
        blockSize > kMaxLzmaBlockSize) {
        return false;
    }
    if (head.unpackedSize >= buffer.size()) {
        size_t grown = (static_cast<size_t>(head.unpackedSize) + 1 + 3) & ~static_cast<size_t>(3);
        try {
            buffer.resize(grown);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    SizeT produced = head.unpackedSize;
    SizeT consumed = blockSize - kLzmaBlockDataOffset;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    // The stream must end at the declared size: with FINISH_END the decoder accepts an end
    // marker standing there (as xz and other encoders write it) or a plain end, and reports an
    // error when more data would follow.
    SRes result =
        LzmaDecode(buffer.data(), &produced, block + kLzmaBlockDataOffset, &consumed,
                   block + kLzmaBlockHeadSize, kLzmaPropsSize, LZMA_FINISH_END, &status, &sdkAllocator);
    bool ended =
        status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK || status == LZMA_STATUS_FINISHED_WITH_MARK;
    if (result != SZ_OK || !ended || produced != head.unpackedSize) {
        return false;
    }
    *data = buffer.data();
    *length = produced;
    return true;
}
