// The browser's temporary folder: what an earlier run left there is gone at the start (links
// removed, their targets left alone), and TMPDIR names it for the browser's processes alone: the
// layer's own temporary folder and the programs it starts keep the user's.
#include "platform/ui/webkit/BrowserTempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "tests/support/Sandbox.h"

namespace plat::webkit {
namespace {

namespace fs = std::filesystem;

TEST(BrowserTempFolder, WhatARunLeftIsGoneAtTheStartAndOnlyTheBrowsersProcessesWriteThere) {
    const std::string userTmpdir = getenv("TMPDIR");
    const std::string layerTemp = GetTempFolder();
    const fs::path cache = velmora::test::SandboxDir() / "launcher" / "cache";
    const fs::path folder = BrowserTempFolder(cache.string());
    EXPECT_EQ(folder, cache / "tmp");
    // A run killed while a page held Blobs, and a link to something outside.
    velmora::test::WriteSandboxFile("launcher/cache/tmp/Blob-aB3dEf", std::string(100000, 'b'));
    velmora::test::WriteSandboxFile("launcher/cache/tmp/deeper/Blob-x", "b");
    const fs::path outside = velmora::test::WriteSandboxFile("outside/kept.txt", "kept");
    fs::create_directory_symlink(outside.parent_path(), folder / "link");

    ASSERT_TRUE(ResetBrowserTempFolder(folder.string()));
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

}  // namespace
}  // namespace plat::webkit
