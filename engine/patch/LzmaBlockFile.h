#pragma once
// The LZMA block container of patch packages: blocks back to back, no file header or trailer.
// Each block is "LZMA", the unpacked size and the block size (both unsigned 32-bit little endian,
// the block size counting the whole block), the 5 LZMA property bytes, then raw LZMA data.
// DecodeLzmaBlock hands out its result in one process-wide buffer, valid until the next decode;
// only one thread may decode at a time (the patch engine's worker).
#include <cstddef>
#include <cstdint>

inline constexpr size_t kLzmaBlockHeadSize = 12;
inline constexpr size_t kLzmaPropsSize = 5;
inline constexpr size_t kLzmaBlockDataOffset = kLzmaBlockHeadSize + kLzmaPropsSize;  // 17

// Declared sizes are bounded before anything is reserved: a block may unpack to at most
// 256 MiB, and its packed form may exceed that by the LZMA worst-case growth.
inline constexpr uint32_t kMaxLzmaBlockUnpackedSize = 256u << 20;
inline constexpr uint32_t kMaxLzmaBlockSize =
    kLzmaBlockDataOffset + kMaxLzmaBlockUnpackedSize + kMaxLzmaBlockUnpackedSize / 32 + (1u << 16);

struct LzmaBlockHead {
    uint32_t unpackedSize = 0;
    uint32_t blockSize = 0;
};

// Reads the 12-byte head; false when it does not begin with "LZMA".
bool ParseLzmaBlockHead(const unsigned char* head, LzmaBlockHead& out);

// Decodes one whole block of `blockSize` bytes. On success `*data` points at the decoded bytes in
// the process-wide buffer and `*length` is their count, which always equals the declared unpacked
// size, at which the LZMA stream must end (with or without an end marker). Fails on null pointers, a block
// shorter than 17 bytes or with a bad head, a size beyond the bounds above, a decoder error, or output of
// another length.
bool DecodeLzmaBlock(const unsigned char* block, size_t* length, size_t blockSize, unsigned char** data);
