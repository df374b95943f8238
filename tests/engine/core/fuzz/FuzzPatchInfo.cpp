// The patch description reader on arbitrary descriptions, plain and enciphered.
#include "engine/core/PatchInfo.h"
#include "tests/engine/core/fuzz/FuzzInput.h"
#include "tests/fixtures/crypt/CryptWriter.h"

// Feeds the fuzz bytes to the reader twice through one file path, first as they are and then
// wrapped by MakeCryptContainer, so arbitrary text also arrives inside a container.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string container = velmora::test::MakeCryptContainer(text);
    for (const std::string* content : {&text, &container}) {
        const std::string path = WriteFuzzInput(
            "fuzz_patchinfo.ini", reinterpret_cast<const uint8_t*>(content->data()), content->size());
        // A new object per pass keeps the first pass's data out of the second.
        KoPatchInfo info;
        info.InputPatchInfoFile(path);
    }
    return 0;
}
