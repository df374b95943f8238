/*
 * Builds a small tree with a read-only file, a hidden name, a subfolder and two symbolic links,
 * then checks what listing, attribute queries and deletion make of it. The steps build on each
 * other, and the relative paths count on the current folder being the sandbox's "work" folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "tests/support/Sandbox.h"

using namespace plat;
using velmora::test::WriteSandboxFile;

TEST(Listing, EntriesWithAttributesAndLinksNeverFollowed) {
    WriteSandboxFile("work/game/Velmora.exe", "12345");
    WriteSandboxFile("work/game/.hidden", "");
    WriteSandboxFile("work/game/data/pack.zip", "z");
    WriteSandboxFile("work/outside/secret", "s");
    // A relative target is resolved from the folder holding the link, so this one leads to
    // work/outside.
    ASSERT_EQ(symlink("../outside", "game/link-to-folder"), 0);
    ASSERT_EQ(symlink("missing-target", "game/dangling"), 0);
    ASSERT_TRUE(SetFileAttributes("game\\Velmora.exe", kAttributeReadOnly));

    // The folder was made as "game", so this also needs a lookup that ignores case.
    auto entries = ListDirectory("GAME");
    ASSERT_TRUE(entries.has_value());
    std::map<std::string, DirEntry> byName;
    for (const DirEntry& e : *entries)
        byName[e.name] = e;
    // Five names means no "." or ".." and nothing from inside data. It must stop on a mismatch,
    // because byName[...] would quietly add an empty entry for a missing name.
    ASSERT_EQ(byName.size(), 5u);
    EXPECT_EQ(byName["Velmora.exe"].attributes, kAttributeArchive | kAttributeReadOnly);
    EXPECT_EQ(byName["Velmora.exe"].size, 5);
    EXPECT_EQ(byName[".hidden"].attributes, kAttributeArchive | kAttributeHidden);
    EXPECT_EQ(byName["data"].attributes, kAttributeDirectory);
    // Links are links only: a walker that descends into folders never enters them.
    EXPECT_EQ(byName["link-to-folder"].attributes, kAttributeReparsePoint);
    EXPECT_EQ(byName["dangling"].attributes, kAttributeReparsePoint);
    EXPECT_EQ(GetFileAttributes("game\\link-to-folder"), kAttributeReparsePoint);

    // Deleting a link removes the link, not what it points to; so does removing it as a folder.
    EXPECT_TRUE(DeleteFile("game\\link-to-folder"));
    ASSERT_EQ(symlink("../outside", "game/junction"), 0);
    EXPECT_TRUE(RemoveDirectory("game\\junction"));
    EXPECT_FALSE(std::filesystem::is_symlink("game/junction"));
    EXPECT_TRUE(std::filesystem::exists("outside/secret"));

    EXPECT_FALSE(ListDirectory("absent").has_value());
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_FALSE(ListDirectory("game\\Velmora.exe").has_value());
    EXPECT_EQ(GetLastError(), kErrorDirectory);
    EXPECT_TRUE(ListDirectory("game\\data")->size() == 1);
}
