#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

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

TEST(Sandbox, EachTestGetsAFreshFolder) {
    static fs::path previous;
    velmora::test::WriteSandboxFile("work/marker", "x");
    if (!previous.empty()) {
        EXPECT_NE(previous, SandboxDir());
    }
    previous = SandboxDir();
    EXPECT_EQ(velmora::test::ReadWholeFile("marker"), "x");
}
