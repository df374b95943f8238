// The browser's cache folder and temporary folder: the cache folder is a real folder, a link or
// anything else in its place replaced (a link's target left as it was); what an earlier run left in "tmp" is
// gone at the start (links removed, their targets left alone); a "tmp" that cannot be emptied makes way for a
// new folder beside it, and when none can be made the browser gets no temporary folder at all;
// TMPDIR names the folder for the browser's processes alone, never the user's.
#include "platform/ui/webkit/BrowserTempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "tests/platform/ui/ImmutableFile.h"
#include "tests/platform/ui/OddEntries.h"
#include "tests/support/MountNamespace.h"
#include "tests/support/Sandbox.h"
#include "tests/support/WithoutPermissionOverride.h"

namespace plat::webkit {
namespace {

namespace fs = std::filesystem;

fs::path CacheDir() {
    return velmora::test::SandboxDir() / "launcher" / "cache";
}

// Settles the cache folder and prepares its temporary folder; the folder.
std::string Prepare(std::string* why) {
    fs::create_directories(CacheDir().parent_path());
    EXPECT_TRUE(SettleCacheFolder(CacheDir().string(), why)) << *why;
    return PrepareBrowserTempFolder(CacheDir().string(), why);
}

// A folder "tmp-XXXXXX" of the cache folder, made in place of a "tmp" that cannot be emptied.
bool IsNewFolderBesideTmp(const std::string& folder) {
    return fs::path(folder).parent_path() == CacheDir() &&
           fs::path(folder).filename().string().rfind("tmp-", 0) == 0;
}

TEST(BrowserTempFolder, WhatARunLeftIsGoneAtTheStartAndOnlyTheBrowsersProcessesWriteThere) {
    const std::string userTmpdir = getenv("TMPDIR");
    const std::string layerTemp = GetTempFolder();
    const fs::path folder = CacheDir() / "tmp";
    // A run killed while a page held Blobs, and a link to something outside.
    velmora::test::WriteSandboxFile("launcher/cache/tmp/Blob-aB3dEf", std::string(100000, 'b'));
    velmora::test::WriteSandboxFile("launcher/cache/tmp/deeper/Blob-x", "b");
    const fs::path outside = velmora::test::WriteSandboxFile("outside/kept.txt", "kept");
    fs::create_directory_symlink(outside.parent_path(), folder / "link");

    std::string why;
    ASSERT_EQ(Prepare(&why), folder.string()) << why;
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(velmora::test::ReadWholeFile(outside), "kept");
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    EXPECT_EQ(getenv("TMPDIR"), folder.string());
    EXPECT_EQ(UserTmpdir(), userTmpdir);
    EXPECT_EQ(GetTempFolder(), layerTemp);
    std::string output;
    uint32_t exitCode = 1;
    ASSERT_TRUE(RunHidden("/usr/bin/printenv TMPDIR", 10000, output, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(output, userTmpdir + "\n") << "a program the layer starts got the browser's folder";
}

TEST(BrowserTempFolder, ALinkInPlaceOfTheCacheIsReplacedAndItsTargetLeftAsItWas) {
    // Another program's folder, with a store, a temporary file and site storage of its own.
    const fs::path outside = velmora::test::SandboxDir() / "elsewhere";
    for (const char* file : {"cookies.sqlite", "tmp/keep.txt", "storage/x.txt"}) {
        velmora::test::WriteSandboxFile(std::string("elsewhere/") + file, file);
    }
    fs::create_directories(CacheDir().parent_path());
    fs::create_directory_symlink(outside, CacheDir());

    std::string why;
    EXPECT_EQ(Prepare(&why), (CacheDir() / "tmp").string()) << why;
    EXPECT_FALSE(fs::is_symlink(CacheDir()));
    EXPECT_TRUE(fs::is_directory(CacheDir()));
    for (const char* file : {"cookies.sqlite", "tmp/keep.txt", "storage/x.txt"}) {
        EXPECT_EQ(velmora::test::ReadWholeFile(outside / file), file) << file;
    }
    EXPECT_EQ(fs::directory_iterator(outside / "tmp")->path().filename(), "keep.txt");
}

TEST(BrowserTempFolder, WhateverElseStandsInPlaceOfTheCacheIsReplacedByAFolderAndSaid) {
    const fs::path outside = velmora::test::WriteSandboxFile("elsewhere/keep.txt", "kept").parent_path();
    fs::create_directories(CacheDir().parent_path());
    for (const test::OddEntry& entry : test::OddEntries(false, true)) {
        SCOPED_TRACE(entry.kind);
        fs::remove_all(CacheDir());
        entry.make(CacheDir(), outside);

        std::string note;
        EXPECT_TRUE(SettleCacheFolder(CacheDir().string(), &note)) << note;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(CacheDir())));
        EXPECT_EQ(note, CacheDir().string() + " was " + entry.kind +
                            ": it was removed and a folder made in its place");
        EXPECT_EQ(velmora::test::ReadWholeFile(outside / "keep.txt"), "kept");
        // A real folder stays as it is, and nothing is said.
        note.clear();
        EXPECT_TRUE(SettleCacheFolder(CacheDir().string(), &note));
        EXPECT_EQ(note, "");
    }
}

TEST(BrowserTempFolder, ATmpThatCannotBeEmptiedMakesWayForANewFolderBesideIt) {
    const test::ImmutableFile stuck("launcher/cache/tmp/deeper/stuck");
    if (!stuck.Marked()) {
        GTEST_SKIP() << "no immutable files here";
    }
    velmora::test::WriteSandboxFile("launcher/cache/tmp/Blob-left", "b");
    // What an earlier start made in place of the stuck one goes.
    velmora::test::WriteSandboxFile("launcher/cache/tmp-Ab12Cd/Blob-older", "b");

    std::string why;
    const std::string folder = Prepare(&why);
    ASSERT_FALSE(folder.empty()) << why;
    EXPECT_TRUE(IsNewFolderBesideTmp(folder)) << folder;
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(getenv("TMPDIR"), folder);
    EXPECT_FALSE(fs::exists(CacheDir() / "tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(CacheDir() / "tmp" / "deeper" / "stuck")) << "left for the next start";
}

TEST(BrowserTempFolder, AMountInOrAtTmpIsNeverEnteredAndANewFolderTakesItsPlace) {
    const fs::path outside = velmora::test::WriteSandboxFile("outside/kept.txt", "kept").parent_path();
    for (const char* at : {"tmp/mounted", "tmp"}) {
        SCOPED_TRACE(at);
        fs::remove_all(CacheDir());
        fs::create_directories(CacheDir() / at);
        std::string why, folder, noMount;
        const bool ran = velmora::test::RunInOwnMountNamespace(
            [&] {
                if (mount(outside.c_str(), (CacheDir() / at).c_str(), nullptr, MS_BIND, nullptr) != 0) {
                    noMount = "no bind mount here";
                    return;
                }
                folder = Prepare(&why);
            },
            noMount);
        if (!ran || !noMount.empty()) {
            GTEST_SKIP() << noMount;
        }
        EXPECT_EQ(velmora::test::ReadWholeFile(outside / "kept.txt"), "kept");
        EXPECT_TRUE(IsNewFolderBesideTmp(folder)) << folder << ": " << why;
    }
}

TEST(BrowserTempFolder, WhereNoFolderCanBeMadeTheBrowserGetsNoneAndNeverTheUsers) {
    // A cache on a read-only mount, whose "tmp" a run left with a file in it.
    velmora::test::WriteSandboxFile("launcher/cache/tmp/Blob-left", "b");
    std::string why, folder, tmpdir;
    std::string noNamespace;
    const bool ran = velmora::test::RunInOwnMountNamespace(
        [&] {
            const std::string cache = CacheDir().string();
            if (mount(cache.c_str(), cache.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                mount(nullptr, cache.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
                noNamespace = "no read-only bind mount here";
                return;
            }
            folder = Prepare(&why);
            tmpdir = getenv("TMPDIR");
        },
        noNamespace);
    if (!ran || !noNamespace.empty()) {
        GTEST_SKIP() << noNamespace;
    }
    EXPECT_EQ(folder, "");
    EXPECT_NE(why.find(CacheDir().string()), std::string::npos) << why;
    EXPECT_EQ(tmpdir, "/dev/null") << "the browser's processes got a folder to write in";
}

// Without root's pass by permissions, folders the user may not write stand for what otherwise takes
// an immutable file or a read-only mount, so that this runs on every machine.
TEST(BrowserTempFolder, TheBrowsersProcessesNeverGetTheUsersTmpdirWhateverTheCacheHolds) {
    enum class Given { kTmp, kNewFolderBesideTmp, kNone };
    const struct Case {
        const char* name;
        std::vector<std::string> files;     // left in the cache folder
        std::vector<std::string> readOnly;  // folders of the cache folder
        Given given;
    } cases[] = {
        {"a fresh cache", {}, {}, Given::kTmp},
        {"a file in a read-only folder of tmp",
         {"tmp/deeper/stuck"},
         {"tmp/deeper"},
         Given::kNewFolderBesideTmp},
        {"a read-only cache whose read-only tmp holds a file", {"tmp/Blob-left"}, {"tmp", "."}, Given::kNone},
        {"a read-only cache with a file named tmp", {"tmp"}, {"."}, Given::kNone},
    };
    const std::string userTmpdir = getenv("TMPDIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(CacheDir());
        for (const std::string& file : c.files) {
            velmora::test::WriteSandboxFile("launcher/cache/" + file, "left");
        }
        for (const std::string& readOnly : c.readOnly) {
            fs::permissions(CacheDir() / readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        }
        setenv("TMPDIR", userTmpdir.c_str(), 1);
        std::string why, folder, tmpdir, noOverride;
        const bool ran = velmora::test::RunWithoutPermissionOverride(
            [&] {
                folder = Prepare(&why);
                tmpdir = getenv("TMPDIR");
            },
            noOverride);
        for (const std::string& readOnly : c.readOnly) {
            fs::permissions(CacheDir() / readOnly, fs::perms::owner_all);
        }
        ASSERT_TRUE(ran) << noOverride;
        switch (c.given) {
            case Given::kTmp:
                EXPECT_EQ(folder, (CacheDir() / "tmp").string()) << why;
                break;
            case Given::kNewFolderBesideTmp:
                EXPECT_TRUE(IsNewFolderBesideTmp(folder)) << folder << ": " << why;
                break;
            case Given::kNone:
                EXPECT_EQ(folder, "");
                break;
        }
        EXPECT_EQ(tmpdir, folder.empty() ? "/dev/null" : folder);
        EXPECT_NE(tmpdir, userTmpdir) << "the browser's processes got the user's temporary folder";
    }
}

}  // namespace
}  // namespace plat::webkit
