#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "platform/base/FolderTree.h"
#include "platform/base/LastError.h"
#include "tests/support/MountNamespace.h"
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
    EXPECT_FALSE(tree->DeleteFile("to-outside/keep.txt"));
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
    EXPECT_TRUE(tree->DeleteFile("sub/file.txt"));
    EXPECT_TRUE(tree->RemoveDirectory("sub"));
    EXPECT_FALSE(tree->RemoveDirectory(""));
}

TEST(FolderTree, OpensThePathAsWrittenAndRemovesOnlyTheFolderItOpened) {
    MakeTree();
    const fs::path work = velmora::test::SandboxDir() / "work";
    fs::create_directory_symlink(work, work / "alias");
    EXPECT_EQ(FolderTree::Open((work / "TREE").string()), nullptr);  // no letter-case lookup
    EXPECT_EQ(FolderTree::Open((work / "alias" / "tree").string()), nullptr);
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_EQ(FolderTree::Open((work / "tree" / ".." / "outside").string()), nullptr);

    auto tree = FolderTree::Open((work / "tree").string());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->RootIs((work / "alias" / "tree").string()));
    EXPECT_FALSE(tree->RootIs((work / "outside").string()));
    EXPECT_FALSE(tree->RootIsMountPoint());
    EXPECT_TRUE(tree->IsLinkToFolder("to-outside"));
    EXPECT_FALSE(tree->IsLinkToFolder("to-file"));
    EXPECT_FALSE(tree->IsLinkToFolder("sub"));
    EXPECT_TRUE(tree->IsPlainFile("sub/file.txt"));
    EXPECT_FALSE(tree->IsPlainFile("to-file"));
    EXPECT_FALSE(tree->IsPlainFile("to-outside/keep.txt"));

    // A name may hold a backslash; it is one name like any other.
    WriteSandboxFile("work/tree/a\\b", "ab");
    WriteSandboxFile("work/tree/c\\d/e.txt", "e");
    const auto entries = tree->List("c\\d");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->size(), 1u);
    EXPECT_TRUE(tree->DeleteFile("a\\b"));
    EXPECT_TRUE(tree->DeleteFile("c\\d/e.txt"));
    EXPECT_TRUE(tree->RemoveDirectory("c\\d"));
    EXPECT_FALSE(fs::exists("tree/a\\b"));

    // The folder put in the tree's place is not the one that was judged.
    auto empty = FolderTree::Open("empty-to-go");
    EXPECT_EQ(empty, nullptr);
    fs::create_directory("empty");
    empty = FolderTree::Open("empty");
    ASSERT_NE(empty, nullptr);
    fs::rename("empty", "moved");
    fs::create_directory("empty");
    EXPECT_FALSE(empty->RemoveRoot());
    EXPECT_TRUE(fs::exists("empty"));
    fs::remove("empty");
    fs::rename("moved", "empty");
    EXPECT_TRUE(empty->RemoveRoot());
    EXPECT_FALSE(fs::exists("empty"));
}

// What an install writes: folders made step by step, new files, renames over the old ones; a
// link in the way is refused or replaced, never written through.
TEST(FolderTree, MakesFoldersAndWritesNewFilesNeverThroughALink) {
    MakeTree();
    EXPECT_EQ(FolderTree::OpenMaking("tree/to-outside/made"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorCantResolveFilename);
    EXPECT_FALSE(fs::exists("outside/made"));
    auto tree = FolderTree::OpenMaking("tree/new/root");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(fs::is_directory("tree/new/root"));

    EXPECT_TRUE(tree->MakeFolders("a/b"));
    EXPECT_TRUE(tree->MakeFolders("a/b"));  // made already
    ASSERT_EQ(symlink("../../../outside", "tree/new/root/a/link"), 0);
    EXPECT_FALSE(tree->MakeFolders("a/link/c"));
    EXPECT_EQ(GetLastError(), kErrorCantResolveFilename);

    const std::string script = "#!/bin/sh\n";
    EXPECT_EQ(tree->WriteNewFile("a/b/run.sh", script.data(), script.size()), 0);
    EXPECT_EQ(ReadWholeFile("tree/new/root/a/b/run.sh"), script);
    EXPECT_NE(fs::status("tree/new/root/a/b/run.sh").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(tree->WriteNewFile("a/b/run.sh", "x", 1), 1);  // never over an existing entry
    EXPECT_EQ(tree->WriteNewFile("a/link/x", "x", 1), 1);
    ASSERT_EQ(symlink("../../../../outside/keep.txt", "tree/new/root/a/b/to-file"), 0);
    EXPECT_EQ(tree->WriteNewFile("a/b/to-file", "x", 1), 1);

    // A link at the new name is replaced; a read-only file or a folder there is not.
    EXPECT_TRUE(tree->RenameInFolder("a/b/run.sh", "to-file"));
    EXPECT_EQ(ReadWholeFile("tree/new/root/a/b/to-file"), script);
    EXPECT_FALSE(fs::is_symlink("tree/new/root/a/b/to-file"));
    EXPECT_EQ(tree->WriteNewFile("a/b/next", "n", 1), 0);
    fs::permissions("tree/new/root/a/b/to-file", fs::perms::owner_read);
    EXPECT_FALSE(tree->RenameInFolder("a/b/next", "to-file"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    ASSERT_TRUE(tree->MakeFolders("a/b/folder"));
    EXPECT_FALSE(tree->RenameInFolder("a/b/next", "folder"));
    EXPECT_FALSE(tree->RenameInFolder("a/b/next", "../next"));
    EXPECT_EQ(ReadWholeFile("outside/keep.txt"), "keep");
    EXPECT_EQ(ReadWholeFile("tree/new/root/a/b/next"), "n");
}

// A program of the tree starts from the folder held open, in that folder, after its path was
// swapped for a link to a folder with a program of the same name; a link in the program's place
// is never started.
TEST(FolderTree, StartsTheProgramOfTheFolderHeldOpenNeverThroughALink) {
    const std::string script = "#!/bin/sh\npwd -P > started\n";
    for (const char* program : {"work/tree/bin/run.sh", "work/outside/bin/run.sh"})
        fs::permissions(WriteSandboxFile(program, script), fs::perms::owner_all);
    auto tree = FolderTree::Open("tree");
    ASSERT_NE(tree, nullptr);
    fs::rename("tree", "moved");
    fs::create_directory_symlink("outside", "tree");
    ASSERT_TRUE(tree->StartDetachedProgram("bin/run.sh", "run.sh"));
    const fs::path started = fs::path("moved") / "bin" / "started";
    for (int i = 0; i < 500 && ReadWholeFile(started).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadWholeFile(started), fs::canonical("moved/bin").string() + "\n");
    EXPECT_FALSE(fs::exists("outside/bin/started"));

    fs::create_symlink("run.sh", "moved/bin/link.sh");
    EXPECT_FALSE(tree->StartDetachedProgram("bin/link.sh", "link.sh"));
    EXPECT_FALSE(tree->StartDetachedProgram("bin", "bin"));
}

TEST(FolderTree, OneLockHolderPerFolder) {
    MakeTree();
    auto first = FolderTree::Open("tree");
    auto second = FolderTree::Open("tree");
    auto other = FolderTree::Open("outside");
    ASSERT_TRUE(first && second && other);
    EXPECT_TRUE(first->TryLockRoot());
    EXPECT_FALSE(second->TryLockRoot());
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    EXPECT_TRUE(other->TryLockRoot());
    first.reset();  // the lock goes with its holder
    EXPECT_TRUE(second->TryLockRoot());
}

// A folder mounted inside the tree, in a mount namespace of the test's own: another file system,
// a folder of this one bound there (same device, so only the mount itself tells), and the tree
// itself bound into itself (the root's very folder, on another mount). Opened as a root of its
// own, the mounted folder is listed like any other.
TEST(FolderTree, NeverEntersAMountedFolder) {
    MakeTree();
    fs::create_directory("tree/mounted");
    std::vector<velmora::test::VolumeToMount> cases = velmora::test::VolumesToMount("outside");
    cases.push_back({"the tree in itself", [](const std::string& at) {
                         return mount("tree", at.c_str(), nullptr, MS_BIND, nullptr);
                     }});
    for (const velmora::test::VolumeToMount& c : cases) {
        std::string why;
        const bool ran = velmora::test::RunInOwnMountNamespace(
            [&] {
                ASSERT_EQ(c.mountAt("tree/mounted"), 0) << c.what;
                WriteSandboxFile("work/tree/mounted/other.txt", "other");
                auto tree = FolderTree::Open("tree");
                ASSERT_NE(tree, nullptr);
                EXPECT_FALSE(tree->List("mounted").has_value()) << c.what;
                EXPECT_FALSE(tree->DeleteFile("mounted/other.txt")) << c.what;
                EXPECT_FALSE(tree->SetAttributes("mounted/other.txt", kAttributeReadOnly)) << c.what;
                EXPECT_FALSE(tree->RemoveDirectory("mounted")) << c.what;
                EXPECT_TRUE(fs::exists("tree/mounted/other.txt")) << c.what;
                auto mounted = FolderTree::Open("tree/mounted");
                ASSERT_NE(mounted, nullptr);
                EXPECT_TRUE(mounted->RootIsMountPoint()) << c.what;
                EXPECT_TRUE(mounted->List("").has_value()) << c.what;
            },
            why);
        if (!ran)
            GTEST_SKIP() << why;
    }
    EXPECT_EQ(ReadWholeFile("outside/other.txt"), "other");  // written through the bind mount, kept
}

// A file swapped for a link while its read-only mode is cleared: the link's target keeps its mode.
TEST(FolderTree, ModeChangeNeverReachesALinksTarget) {
    MakeTree();
    fs::permissions("outside/keep.txt", fs::perms::owner_read | fs::perms::owner_write);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (int i = 0; !stop; ++i) {
            WriteSandboxFile("work/tree/next", "file");
            symlink("../outside/keep.txt", "tree/next-link");
            rename(i % 2 ? "tree/next" : "tree/next-link", "tree/swapped");
            unlink("tree/next");
            unlink("tree/next-link");
        }
    });
    auto tree = FolderTree::Open("tree");
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < 20000 && (fs::status("outside/keep.txt").permissions() & fs::perms::owner_write) !=
                                     fs::perms::none;
         ++i)
        tree->SetAttributes("swapped", kAttributeReadOnly);
    stop = true;
    swapper.join();
    EXPECT_NE(fs::status("outside/keep.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}
