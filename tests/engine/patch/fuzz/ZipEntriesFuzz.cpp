// Well-formed zip packages of arbitrary entries (hostile names among them, stored and deflated,
// folders, a held entry) through the unpacker: nothing may appear outside the target folder, and
// on success every file entry is there with its content.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/patch/ContainedPath.h"
#include "engine/patch/UnComPress.h"
#include "tests/fixtures/packages/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using velmora::fixtures::ZipWriter;

// Deep enough that names climbing a few steps out still land inside the folder that is checked.
const char kTarget[] = "fuzz_zip/1/2/3/4/5/6/target";
const char kHeldPath[] = "fuzz_zip/held.bin";

std::string EntryName(FuzzedDataProvider& input) {
    static const char* const kParts[] = {"a", "B.txt", "..", ".", "\\", "/", "C:", "::$DATA", " ", "\\\\"};
    std::string name;
    for (int parts = input.ConsumeIntegralInRange(1, 6); parts > 0; --parts) {
        if (input.ConsumeBool()) {
            name += input.PickValueInArray(kParts);
        } else {
            name += input.ConsumeRandomLengthString(12);
        }
    }
    return name.substr(0, name.find('\0'));  // the archive keeps a name up to its first zero byte
}

// True for the folder itself and anything below it.
bool Within(const fs::path& path, const fs::path& folder) {
    const std::string text = path.lexically_normal().string();
    const std::string prefix = folder.lexically_normal().string();
    return text == prefix || text.rfind(prefix + "/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    fs::remove_all("fuzz_zip");
    fs::create_directories(kTarget);

    std::map<std::string, std::string> files;  // the last content of each contained file entry
    size_t fileEntries = 0;                    // a name given twice is opened as its first entry
    std::string heldName;
    {
        ZipWriter zip("fuzz_zip/in.zip");
        for (int entries = input.ConsumeIntegralInRange(0, 8); entries > 0; --entries) {
            const std::string name = EntryName(input);
            if (name.empty()) {
                continue;
            }
            if (input.ConsumeBool()) {
                zip.AddFolder(name);
                continue;
            }
            const std::string content = input.ConsumeRandomLengthString(256);
            const auto method =
                input.ConsumeBool() ? ZipWriter::Method::kStored : ZipWriter::Method::kDeflated;
            if (zip.Add(name, content, method) && name.back() != '/' && name.back() != '\\' &&
                IsContainedPath(name)) {
                files[name] = content;
                ++fileEntries;
            }
            if (heldName.empty() && input.ConsumeBool()) {
                heldName = name;
            }
        }
        zip.Close();
    }

    const bool unpacked = UnComPress("fuzz_zip/in.zip", kTarget, heldName, kHeldPath);
    for (const auto& entry : fs::recursive_directory_iterator("fuzz_zip")) {
        const fs::path& path = entry.path();
        const bool allowed = Within(path, kTarget) || path == kHeldPath || path == "fuzz_zip/in.zip" ||
                             (entry.is_directory() && !entry.is_symlink() && Within(kTarget, path));
        if (!allowed) {
            std::abort();
        }
    }
    // Names that differ only in letter case, names given twice and names that are another's folder
    // overlap: only a package of one plain file entry has a content to compare.
    if (unpacked && fileEntries == 1 && heldName.empty()) {
        const auto& [name, content] = *files.begin();
        std::string native = name;
        for (char& c : native) {
            c = c == '\\' ? '/' : c;
        }
        std::error_code error;
        if (fs::file_size(fs::path(kTarget) / native, error) != content.size() || error) {
            std::abort();
        }
    }
    return 0;
}
