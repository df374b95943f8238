// The container reader on arbitrary files, and on well-formed heads followed by arbitrary bodies.
#include "engine/core/CryptFile.h"
#include "tests/engine/core/fuzz/FuzzInput.h"
#include "tests/fixtures/crypt/CryptWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t key[kCryptKeySize];
    BuildCryptKeyTable(key);
    DecodeCryptFile(key, WriteFuzzInput("fuzz_crypt.ini", data, size));

    const std::string container =
        velmora::test::MakeCryptContainer(std::string(reinterpret_cast<const char*>(data), size));
    DecodeCryptFile(key, WriteFuzzInput("fuzz_crypt.ini", reinterpret_cast<const uint8_t*>(container.data()),
                                        container.size()));
    return 0;
}
