#pragma once
// The enciphered container's shared secrets: the generator, its seed and the check text. Every
// reader and every writer of containers builds its key table from this one header, so they cannot
// drift apart. The generator's state is the caller's own, so threads never disturb each other.
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kCryptSeed = 0x1F6A2C95u;
// 15 characters and the zero byte: the deciphered head's first 16 bytes.
inline constexpr char kCryptCheckText[16] = "VelmoraCryptIni";
inline constexpr size_t kCryptKeySize = 128;
inline constexpr size_t kCryptHeadSize = 100;
// Files of this size or more are refused.
inline constexpr size_t kCryptFileLimit = 31457280;

// A linear congruential generator with 15-bit draws, as C runtimes' rand() have.
class CryptRandom {
public:
    explicit CryptRandom(uint32_t seed) : state_(seed) {}
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_;
};

// key[i] = i-th draw mod 255, from a generator seeded with kCryptSeed.
inline void BuildCryptKeyTable(uint8_t* key) {
    CryptRandom random(kCryptSeed);
    for (size_t i = 0; i < kCryptKeySize; ++i) {
        key[i] = static_cast<uint8_t>(random.Next() % 255);
    }
}

// Enciphers or deciphers (the same operation) `size` bytes that stand at `fileOffset` in the file.
inline void CryptXor(uint8_t* data, size_t size, size_t fileOffset, const uint8_t* key) {
    for (size_t i = 0; i < size; ++i) {
        data[i] ^= key[(fileOffset + i) % kCryptKeySize];
    }
}
