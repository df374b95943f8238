#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;
using velmora::test::SandboxDir;

TEST(Sandbox, EveryUserAndMachineFolderPointsIntoTheTestFolder) {
    const std::string root = SandboxDir().string();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR", "TMPDIR",
                             velmora::test::kMachineStateVariable}) {
        const char* value = getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(std::string(value).rfind(root, 0), 0u) << name << "=" << value;
        EXPECT_TRUE(fs::is_directory(value)) << name;
    }
    EXPECT_EQ(fs::current_path(), SandboxDir() / "work");
}

// Meaningful when one process runs it more than once (see the test below, which does that).
TEST(Sandbox, EachTestGetsAFreshFolder) {
    static fs::path previous;
    EXPECT_FALSE(fs::exists("marker"));
    velmora::test::WriteSandboxFile("work/marker", "x");
    if (!previous.empty()) {
        EXPECT_NE(previous, SandboxDir());
        EXPECT_FALSE(fs::exists(previous));  // the passed test's folder is gone
        std::printf("compared with the previous folder\n");
    }
    previous = SandboxDir();
    EXPECT_EQ(velmora::test::ReadWholeFile("marker"), "x");
}

TEST(Sandbox, ATestProcessRunsEachTestFreshAndLeavesNoFolderBehind) {
    const fs::path childRoot = SandboxDir() / "child-tmp";
    fs::create_directories(childRoot);
    const std::string command = "VELMORA_TEST_TMP='" + childRoot.string() + "' '" +
                                fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=Sandbox.EachTestGetsAFreshFolder --gtest_repeat=2 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), child)) > 0;) {
        output.append(buffer, n);
    }
    EXPECT_EQ(pclose(child), 0) << output;
    EXPECT_NE(output.find("compared with the previous folder"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(childRoot));
}
