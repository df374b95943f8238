// The version file list reader on arbitrary lists, plain and enciphered.
#include "engine/core/VersionRepairInfo.h"
#include "tests/engine/core/fuzz/FuzzInput.h"
#include "tests/fixtures/crypt/CryptWriter.h"

// Writes the fuzz bytes to a file, first as they are and then wrapped by MakeCryptContainer, and
// runs both reading entries of KoVersionRepairInfo over each form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string container = velmora::test::MakeCryptContainer(text);
    for (const std::string* content : {&text, &container}) {
        const std::string path = WriteFuzzInput(
            "fuzz_GameInfo.ini", reinterpret_cast<const uint8_t*>(content->data()), content->size());
        KoVersionRepairInfo full;
        full.InputVerRepairInfoFile(path);
        // A second object, so the version-only read does not start from the full read's results.
        KoVersionRepairInfo versionOnly;
        versionOnly.InputVersionOnly(path);
    }
    return 0;
}
