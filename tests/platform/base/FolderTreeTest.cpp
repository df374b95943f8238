#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/base/FolderTree.h"
#include "platform/base/LastError.h"
#include "tests/support/Sandbox.h"

using namespace plat;
using velmora::test::ReadWholeFile;
using velmora::test::WriteSandboxFile;
namespace fs = std::filesystem;

namespace {
// work/tree with a sub-folder, and work/outside that links inside the tree point to.
void MakeTree() {
    WriteSandboxFile("work/tree/sub/file.txt", "inside");
    WriteSandboxFile("work/tree/top.txt", "top");
    WriteSandboxFile("work/outside/keep.txt", "keep");
    ASSERT_EQ(symlink("../outside", "tree/to-outside"), 0);
    ASSERT_EQ(symlink("../outside/keep.txt", "tree/to-file"), 0);
}
}  // namespace

TEST(FolderTree, ListsLinksAsLinksAndNeverReachesThroughThem) {
    MakeTree();
    auto tree = FolderTree::Open("tree");
    ASSERT_NE(tree, nullptr);
    auto entries = tree->List("");
    ASSERT_TRUE(entries.has_value());
    std::map<std::string, uint32_t> byName;
    for (const DirEntry& e : *entries)
        byName[e.name] = e.attributes;
    EXPECT_EQ(byName["sub"], kAttributeDirectory);
    EXPECT_EQ(byName["to-outside"], kAttributeReparsePoint);
    EXPECT_EQ(byName["to-file"], kAttributeReparsePoint);

    EXPECT_FALSE(tree->List("to-outside").has_value());
    EXPECT_FALSE(tree->DeleteFile("to-outside\\keep.txt"));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_FALSE(tree->DeleteOnClose("to-outside/keep.txt"));
    EXPECT_FALSE(tree->SetAttributes("to-outside/keep.txt", kAttributeReadOnly));
    EXPECT_FALSE(tree->DeleteFile("sub/../../outside/keep.txt"));
    EXPECT_EQ(GetLastError(), kErrorBadPathname);
    EXPECT_FALSE(tree->DeleteOnClose("to-file"));  // a link is never opened

    // Links go as links; what they point to stays.
    EXPECT_TRUE(tree->RemoveDirectory("to-outside"));
    EXPECT_TRUE(tree->DeleteFile("to-file"));
    EXPECT_EQ(ReadWholeFile("outside/keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(fs::symlink_status("tree/to-outside")));
}

TEST(FolderTree, FolderSwappedForALinkIsNotFollowed) {
    MakeTree();
    auto tree = FolderTree::Open("tree");
    ASSERT_NE(tree, nullptr);
    // Once with the folder already open (it is the one removed from), once reached afresh.
    WriteSandboxFile("work/tree/sub/first.txt", "first");
    ASSERT_TRUE(tree->DeleteFile("sub/first.txt"));
    fs::rename("tree/sub", "tree/moved");
    ASSERT_EQ(symlink("../outside", "tree/sub"), 0);
    EXPECT_TRUE(tree->DeleteFile("sub/file.txt"));
    EXPECT_FALSE(fs::exists("tree/moved/file.txt"));
    auto fresh = FolderTree::Open("tree");
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->DeleteFile("sub/keep.txt"));
    EXPECT_EQ(ReadWholeFile("outside/keep.txt"), "keep");
    EXPECT_EQ(FolderTree::Open("tree/sub"), nullptr);  // the root itself may not be a link
    EXPECT_EQ(FolderTree::Open("tree/missing"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST(FolderTree, ReadOnlyFilesFoldersAndDeleteOnClose) {
    MakeTree();
    auto tree = FolderTree::Open("tree");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->SetAttributes("top.txt", kAttributeReadOnly));
    EXPECT_EQ(tree->GetAttributes("top.txt"), kAttributeArchive | kAttributeReadOnly);
    EXPECT_FALSE(tree->DeleteFile("top.txt"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(tree->DeleteOnClose("top.txt"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    ASSERT_TRUE(tree->SetAttributes("top.txt", kAttributeNormal));
    EXPECT_TRUE(tree->DeleteOnClose("top.txt"));
    EXPECT_FALSE(fs::exists("tree/top.txt"));

    EXPECT_FALSE(tree->DeleteFile("sub"));
    EXPECT_FALSE(tree->RemoveDirectory("sub"));
    EXPECT_EQ(GetLastError(), kErrorDirNotEmpty);
    EXPECT_FALSE(tree->RemoveDirectory("sub/file.txt"));
    EXPECT_EQ(GetLastError(), kErrorDirectory);
    EXPECT_TRUE(tree->DeleteFile("sub\\file.txt"));
    EXPECT_TRUE(tree->RemoveDirectory("sub"));
    EXPECT_FALSE(tree->RemoveDirectory(""));
}
