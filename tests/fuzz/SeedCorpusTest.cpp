// The fuzz targets' well-formed seeds ("ok-..." in tests/fuzz/seeds/<target>) are read whole by
// the code their target is named for: a seed that a reader stops at its first check (a changed
// container key, a zip the unpacker refuses) leaves the fuzzer where random bytes would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/CryptFile.h"
#include "engine/core/PatchInfo.h"
#include "engine/core/VersionRepairInfo.h"
#include "engine/patch/KoPatchUser.h"
#include "engine/patch/UnComPress.h"
#include "setup/core/InstallFileTable.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;
using velmora::test::ReadWholeFile;

// Reads one seed, given as its content; runs in the test's sandbox folder.
using SeedCheck = std::function<AssertionResult(const std::string& seed)>;

// Writes a file below the current folder (the readers take paths relative to it).
std::string WriteHere(const fs::path& path, const std::string& content) {
    // A bare name such as in.zip has an empty parent path, so there is no folder to make.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader opens it. Binary mode keeps the seed's bytes as they are, and
    // truncation drops the tail of a longer seed written here before.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path.string();
}

// Success from the unpacker is not enough: an archive that holds only folders is refused too.
AssertionResult UnpacksFiles(const std::string& seed) {
    WriteHere("in.zip", seed);
    // Seeds share the sandbox folder, so files left by an earlier one would be counted for this
    // one.
    fs::remove_all("out");
    if (!UnComPress("in.zip", "out")) {
        return AssertionFailure() << "the unpacker refuses it";
    }
    const auto files =
        std::count_if(fs::recursive_directory_iterator("out"), fs::recursive_directory_iterator(),
                      [](const fs::directory_entry& entry) { return entry.is_regular_file(); });
    return files > 0 ? AssertionSuccess() : AssertionFailure() << "no file was unpacked";
}

AssertionResult DecodesLzmaBlocks(const std::string& seed) {
    // The decoder is given the bare name f.bin, while its output path is spelled from the current
    // folder. Writing the seed here also creates TempUpdata, where the output goes.
    WriteHere("TempUpdata/Unzip/f.bin", seed);
    KoPatchUser user(nullptr);
    return user.DoUnLzma("f.bin", "TempUpdata/f.out") ? AssertionSuccess()
                                                      : AssertionFailure() << "the blocks do not decode";
}

// The result must be strictly shorter than the seed: 100 bytes in and 100 out means that nothing
// was stripped, and fails even though the call succeeded.
AssertionResult DropsChunkTags(const std::string& seed) {
    WriteHere("tagged.bin", seed);
    KoPatchUser user(nullptr);
    if (!user.DoAnalysisFile("tagged.bin", "stripped.bin")) {
        return AssertionFailure() << "the tags are not read";
    }
    return fs::file_size("stripped.bin") < seed.size() ? AssertionSuccess()
                                                       : AssertionFailure() << "no tag dropped";
}

// A container is deciphered with its check passing, a plain file passes: either way plain text.
AssertionResult GivesPlainText(const std::string& seed) {
    // The file is deciphered in place, so the same path is read again after the call.
    const std::string path = WriteHere("seed.ini", seed);
    uint8_t key[kCryptKeySize];
    BuildCryptKeyTable(key);
    if (!DecodeCryptFile(key, path)) {
        return AssertionFailure() << "the container fails its check";
    }
    const std::string text = ReadWholeFile(path);
    // Bytes from 0x80 up fail whether char is signed (below the space) or unsigned (above the
    // tilde).
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= ' ' && c <= '~') || c == '\r' || c == '\n' || c == '\t';
    });
    // all_of holds for an empty text, hence the separate check.
    return plain && !text.empty() ? AssertionSuccess() : AssertionFailure() << "no plain text came out";
}

AssertionResult ListsFiles(const std::string& seed) {
    KoVersionRepairInfo list;
    if (!list.InputVerRepairInfoFile(WriteHere("GameInfo.ini", seed))) {
        return AssertionFailure() << "the list is not read";
    }
    return !list.m_strVersion.empty() && !list.m_vecRecords.empty()
               ? AssertionSuccess()
               : AssertionFailure() << "no version or file";
}

// Judged by the packages alone; the reading call's own result is not looked at.
AssertionResult ListsPackages(const std::string& seed) {
    KoPatchInfo info;
    info.InputPatchInfoFile(WriteHere("patchinfo.ini", seed));
    return !info.GetPackages().empty() ? AssertionSuccess() : AssertionFailure() << "no package is read";
}

AssertionResult ListsInstallRecords(const std::string& seed) {
    const plat::Resource table{seed.data(), seed.size()};
    std::vector<InstallFileRecord> records;
    // Whatever resource is asked for, the lookup answers with the seed. It hands out the address
    // of a local, so table must outlive the call.
    if (!ReadInstallTable(records, [&](uint32_t, const std::string&) { return &table; })) {
        return AssertionFailure() << "the table is refused";
    }
    // Three records must account for exactly 3 * kInstallRecordSize bytes, so leftover bytes fail.
    // An empty seed would satisfy the product with 0 == 0, which the first condition rules out.
    return !records.empty() && records.size() * kInstallRecordSize == seed.size()
               ? AssertionSuccess()
               : AssertionFailure() << records.size() << " records";
}

// Pairs a folder name below VELMORA_SEED_DIR with the check for its seeds; a folder without a row
// in the test is not looked at.
struct TargetSeeds {
    const char* target;
    SeedCheck check;
};

TEST(SeedCorpus, WellFormedSeedsAreReadWhole) {
    const TargetSeeds rows[] = {
        {"fuzz_uncompress", UnpacksFiles},
        {"fuzz_lzma_block", DecodesLzmaBlocks},
        {"fuzz_chunk_tags", DropsChunkTags},
        {"fuzz_engine_crypt_file", GivesPlainText},
        {"fuzz_engine_version_list", ListsFiles},
        {"fuzz_engine_patch_info", ListsPackages},
        {"fuzz_setup_install_file_table", ListsInstallRecords},
    };
    for (const TargetSeeds& row : rows) {
        const fs::path folder = fs::path(VELMORA_SEED_DIR) / row.target;
        size_t wellFormed = 0;
        // Iterating a missing folder would throw and end the test; skipped, it leaves the count at
        // 0 and the later rows still run.
        if (fs::is_directory(folder)) {
            for (const fs::directory_entry& seed : fs::directory_iterator(folder)) {
                // Matches at position 0 only, so "not-ok-1" is passed over.
                if (seed.path().filename().string().rfind("ok-", 0) == 0) {
                    ++wellFormed;
                    EXPECT_TRUE(row.check(ReadWholeFile(seed.path()))) << seed.path();
                }
            }
        }
        // Without this, a renamed or emptied folder would pass with no seed checked.
        EXPECT_GT(wellFormed, 0u) << row.target << " has no well-formed seed";
    }
}

}  // namespace
