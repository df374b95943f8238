#include "engine/patch/ChunkTagStripper.h"

#include <algorithm>
#include <cstring>

#include "engine/patch/WriteAll.h"

namespace {

bool StartsWithTag(const unsigned char* data, size_t size, const char* tag) {
    return size >= kChunkTagSize && std::memcmp(data, tag, kChunkTagSize) == 0;
}

}  // namespace

bool ChunkTagStripper::Write(const unsigned char* data, size_t size) {
    while (size != 0) {
        if (chunkOffset_ < kHeadSize) {
            // The chunk's first bytes wait until its tags can be judged.
            const size_t take = std::min(size, kHeadSize - chunkOffset_);
            std::memcpy(head_ + headSize_, data, take);
            headSize_ += take;
            chunkOffset_ += take;
            data += take;
            size -= take;
            if (chunkOffset_ == kHeadSize && !WriteHead()) {
                return false;
            }
            continue;
        }
        const size_t take = std::min(size, kTagChunkSize - chunkOffset_);
        if (!WriteAll(out_, data, take)) {
            return false;
        }
        chunkOffset_ += take;
        data += take;
        size -= take;
        if (chunkOffset_ == kTagChunkSize) {
            chunkOffset_ = 0;
        }
    }
    return true;
}

bool ChunkTagStripper::Finish() {
    return headSize_ == 0 || WriteHead();
}

bool ChunkTagStripper::WriteHead() {
    // The head is the whole chunk or its first kHeadSize bytes: either way each tag test sees
    // exactly the bytes it would see in the whole chunk.
    const unsigned char* p = head_;
    size_t n = headSize_;
    headSize_ = 0;
    if (StartsWithTag(p, n, kCopyTag)) {
        p += kChunkTagSize;
        n -= kChunkTagSize;
    }
    if (StartsWithTag(p, n, kDiffTag)) {
        p += kChunkTagSize;
        n -= kChunkTagSize;
        sawDiffTag_ = true;
    }
    if (StartsWithTag(p, n, kRestTag)) {
        p += kChunkTagSize;
        n -= kChunkTagSize;
    }
    return WriteAll(out_, p, n);
}
