#pragma once
// CryptFile: the container of INI text that is not to be readable on disk. A container is a
// 100-byte CryptHead and the body, every byte xor-ed with the key table entry of its file offset
// modulo 128 (CryptKey.h). Reading deciphers it in place: the file then holds the plain body.
// A file that is not a container passes through untouched. No shared state; any thread, but two
// reads of one path must not overlap.
#include <cstdint>
#include <string>

#include "engine/core/CryptKey.h"

// The head after deciphering.
struct CryptHead {
    char checkText[16];  // kCryptCheckText with its zero byte
    uint8_t unused1[8];
    char crcHex[8];  // KoChecksum_CRC's hex text of the plain body
    uint8_t unused2[68];
};
static_assert(sizeof(CryptHead) == kCryptHeadSize);

// True when the file now holds plain text (deciphered now, or not a container). A container is
// checked before the file is changed: a corrupt or oversized one fails and leaves the file as it
// was. The only log line is the CRC mismatch; callers report the other failures themselves.
bool DecodeCryptFile(const uint8_t* keyTable, std::string path);

// Deciphers the first 100 bytes of `data`; true when they start with the check text, and then
// copies the deciphered head into `head` when it is not null.
bool DecodeCryptHead(const uint8_t* data, const uint8_t* keyTable, uint8_t* head);

// The one temporary name under which the list and description readers decipher their copies:
// "GameInfo.ini.UnCypt" in the user's temporary folder (the platform's GetTempFolder); "" when
// that folder cannot be made, so the reads fail instead of writing into the current folder. Only
// one read at a time.
std::string GetUnCyptTempPath();
