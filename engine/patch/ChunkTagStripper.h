#pragma once
// Copies a stream to a stdio file without its chunk tags: a chunk starts every kTagChunkSize
// bytes, and at its start a copy, a diff and a rest tag may stand, in that order, once each.
// Only the few bytes that may hold a chunk's tags are held back, so what is written follows
// what is fed (a caller can judge the room it takes on disk as it goes). Any thread.
#include <cstddef>
#include <cstdio>

#include "engine/patch/ChunkTags.h"

class ChunkTagStripper {
public:
    explicit ChunkTagStripper(FILE* out) : out_(out) {}

    // False on a short write.
    bool Write(const unsigned char* data, size_t size);
    // Writes what a last chunk shorter than its tags held back; false on a short write.
    bool Finish();
    // A diff tag stood at a chunk start.
    bool SawDiffTag() const { return sawDiffTag_; }

private:
    static constexpr size_t kHeadSize = 3 * kChunkTagSize;

    bool WriteHead();

    FILE* out_;
    size_t chunkOffset_ = 0;  // bytes of the current chunk fed so far
    unsigned char head_[kHeadSize];
    size_t headSize_ = 0;
    bool sawDiffTag_ = false;
};
