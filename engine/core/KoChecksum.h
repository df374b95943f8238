#pragma once
// Digests (CRC-32, MD5, SHA-1) of a buffer, a text or a file, as raw bytes or as hexadecimal text.
// Each class has one process-wide instance (GetInstance), made once on first use and never
// destroyed. The objects hold no state: any thread may call any operation, several at a time.
// Hexadecimal forms append to the caller's string; digits are upper case except in
// KoChecksum_SHA1::MakeStringHex. Files are streamed, never held whole.
#include <cstdint>
#include <string>

class KoChecksum {
public:
    virtual int GetType() = 0;
    // Digest of `size` bytes into `digest` (the class's digest size); false on null or empty input.
    virtual bool Make(const uint8_t* data, uint32_t size, uint8_t* digest) = 0;
    virtual bool MakeHex(const uint8_t* data, uint32_t size, std::string* hex) = 0;
    // Digest of every byte of a non-empty text.
    virtual bool MakeString(const std::string& text, uint8_t* digest) = 0;
    virtual bool MakeStringHex(const std::string& text, std::string* hex) = 0;
    // Digest of a file's bytes; the path is code page 936 text. False when the path is empty, names
    // nothing or a folder, or the file cannot be opened or read.
    virtual bool MakeFile(const std::string& path, uint8_t* digest) = 0;
    virtual bool MakeFileHex(const std::string& path, std::string* hex) = 0;
    virtual ~KoChecksum() {}
};
