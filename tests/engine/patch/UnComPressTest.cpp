// Zip unpacking: what is written where, in pieces, and how hostile or broken archives fail.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/patch/UnComPress.h"
#include "tests/engine/patch/PatchTestSupport.h"
#include "tests/fixtures/packages/ZipWriter.h"

using velmora::fixtures::ZipWriter;
using namespace velmora::test;

namespace {

// Mixes both kinds of separator, an explicit folder entry and folders that are only implied by a
// file's name, such as data\deep.
TEST(UnComPress, WritesEveryFileEntryBelowTheTarget) {
    const std::string big = RandomBytes(25 << 20, 7);  // pieces of 10 MiB, 10 MiB and 5 MiB
    {
        // The scope destroys the writer before the archive is unpacked.
        ZipWriter zip("pack.zip");
        ASSERT_TRUE(zip.IsOpen());
        zip.AddFolder("data/");
        zip.Add("data/a.bin", "alpha");
        zip.Add("data\\deep\\b.bin", "beta");
        zip.Add("empty.bin", "");
        zip.Add("big.bin", big, ZipWriter::Method::kStored);
    }
    ASSERT_TRUE(UnComPress("pack.zip", "out"));
    EXPECT_EQ(ReadFile("out/data/a.bin"), "alpha");
    EXPECT_EQ(ReadFile("out/data/deep/b.bin"), "beta");
    ASSERT_TRUE(Exists("out/empty.bin"));  // an empty entry gives an empty file
    EXPECT_EQ(std::filesystem::file_size("out/empty.bin"), 0u);
    EXPECT_TRUE(ReadFile("out/big.bin") == big);
}

// A valid entry comes first in each archive, so an unpacker that met the bad name only on its way
// through would leave first.bin behind.
TEST(UnComPress, RefusesEntriesThatLeaveTheTargetAndWritesNothing) {
    // The names climb directly, climb after entering a folder, start at a root or name a drive.
    // "ok/..\.." mixes separators: it enters ok, leaves it and then leaves the target.
    const char* hostile[] = {"../escape.bin", "..\\escape.bin", "sub/../../escape.bin",
                             "/abs.bin",      "\\abs.bin",      "C:\\abs.bin",
                             "C:rel.bin",     "ok/..\\.."};
    for (const char* name : hostile) {
        std::filesystem::remove_all("target");
        // The target lies one level down, so an entry that climbs once would land in
        // target/escape.bin, where the test can see it.
        std::filesystem::create_directories("target/inner");
        std::filesystem::remove("hostile.zip");
        {
            ZipWriter zip("hostile.zip");
            zip.Add("first.bin", "written before the bad entry?");
            zip.Add(name, "escaped");
        }
        EXPECT_FALSE(UnComPress("hostile.zip", "target\\inner")) << name;
        EXPECT_TRUE(std::filesystem::is_empty("target/inner")) << name;
        EXPECT_FALSE(Exists("target/escape.bin")) << name;
        EXPECT_FALSE(Exists("escape.bin")) << name;
    }
}

TEST(UnComPress, FailsOnBrokenArchivesAndArguments) {
    const std::string content = RandomBytes(200000, 8);
    {
        ZipWriter zip("good.zip");
        zip.Add("a.bin", content, ZipWriter::Method::kStored);
    }
    std::string zipBytes = ReadFile("good.zip");
    // The entry's data cut short while the directory still declares the full size.
    std::string truncated = zipBytes.substr(0, 100000) + zipBytes.substr(zipBytes.size() - 100);
    WriteFile("truncated.zip", truncated);
    WriteFile("notazip.zip", "this is not a zip archive at all");

    EXPECT_FALSE(UnComPress("", "out"));
    EXPECT_FALSE(UnComPress("good.zip", ""));
    EXPECT_FALSE(UnComPress("missing.zip", "out"));
    EXPECT_FALSE(UnComPress("notazip.zip", "out"));
    EXPECT_FALSE(UnComPress("truncated.zip", "out"));
    // The intact archive shows that the refusals above came from the inputs, and that they do not
    // spoil a later unpack into the same folder.
    EXPECT_TRUE(UnComPress("good.zip", "out"));
    EXPECT_TRUE(ReadFile("out/a.bin") == content);
}

}  // namespace
