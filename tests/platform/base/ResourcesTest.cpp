/*
 * Looks up linked resources by id and type and compares their bytes with files read from disk at
 * run time. The same path is used throughout: FindResource gives a handle, SizeofResource its
 * length and LoadResource its bytes. The failing lookups and the null handle come last.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/LastError.h"
#include "platform/base/Resources.h"
#include "tests/support/Sandbox.h"

using namespace plat;
using velmora::test::ReadWholeFile;

TEST(Resources, LinkedFilesReadBackByteForByte) {
    struct Case {
        uint32_t id;
        const char* type;
        const char* file;
    };
    const Case cases[] = {
        {101, "InFo", "resource-text.txt"},
        {101, "INFO", "resource-text.txt"},  // types compare without regard to case
        {7, "PNG", "resource-binary.bin"},
        {189, "launcher\\LOCALES\\en-US.pak", "resource-empty.bin"},  // a relative path as type; empty
    };
    for (const Case& c : cases) {
        const std::string expected = ReadWholeFile(std::string(TEST_DATA_DIR) + "/" + c.file);
        const Resource* resource = FindResource(c.id, c.type);
        ASSERT_NE(resource, nullptr) << c.type << " " << c.id;
        // The size is asserted first because the memcmp below reads expected.size() bytes and
        // would run past a shorter resource.
        ASSERT_EQ(SizeofResource(resource), expected.size());
        EXPECT_EQ(memcmp(LoadResource(resource), expected.data(), expected.size()), 0) << c.file;
        // One byte beyond the reported size must be a NUL, which the size does not count. For the
        // empty resource that is index 0.
        EXPECT_EQ(static_cast<const char*>(LoadResource(resource))[expected.size()], '\0');
    }
    // A program built by the same build, as the installer carries the launcher's files.
    const std::string program = ReadWholeFile(HELPER_PROGRAM);
    const Resource* linked = FindResource(300, "FILE");
    ASSERT_NE(linked, nullptr);
    ASSERT_EQ(SizeofResource(linked), program.size());
    EXPECT_EQ(memcmp(LoadResource(linked), program.data(), program.size()), 0);

    // Type "InFo" exists with id 101, so a lookup must match both id and type.
    EXPECT_EQ(FindResource(102, "InFo"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorResourceNameNotFound);
    EXPECT_EQ(FindResource(7, "BITMAP"), nullptr);
    EXPECT_EQ(LoadResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr), 0u);
}
