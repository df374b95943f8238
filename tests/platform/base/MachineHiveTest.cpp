/*
 * Starts a helper program as a second process to check that a machine hive value written by one
 * process is read by the other, and which folder the store file lands in. The fixture clears the
 * machine-state variable before each test and restores it afterwards; the second test sets it
 * again itself, before the helper starts.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "tests/support/Sandbox.h"

using namespace plat;
namespace fs = std::filesystem;
using velmora::test::SandboxDir;

namespace {
const std::string kHelper = HELPER_PROGRAM;

// The machine hive without the machine-state variable: the user's own, below $XDG_DATA_HOME.
class MachineHive : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable must be set at this point, as a std::string cannot be built from a null
        // pointer.
        saved_ = getenv(velmora::test::kMachineStateVariable);
        unsetenv(velmora::test::kMachineStateVariable);
    }
    void TearDown() override { setenv(velmora::test::kMachineStateVariable, saved_.c_str(), 1); }

    static uint32_t RunHelper(const std::string& arguments, std::string& output) {
        // A start value other than 0 keeps a run that delivers no exit code from looking like
        // success.
        uint32_t exitCode = 99;
        EXPECT_TRUE(RunHidden(QuoteArgument(kHelper) + " " + arguments, 20000, output, &exitCode));
        return exitCode;
    }

private:
    std::string saved_;
};
}  // namespace

TEST_F(MachineHive, TwoProcessesOfOneUserShareItBelowTheDataFolder) {
    const fs::path store = fs::path(getenv("XDG_DATA_HOME")) / "velmora" / "registry.db";
    // rfind with position 0 is a prefix test: it stops the test before anything is written if the
    // data folder lies outside the sandbox.
    ASSERT_TRUE(fs::path(getenv("XDG_DATA_HOME")).string().rfind(SandboxDir().string(), 0) == 0);
    std::string output;
    ASSERT_EQ(RunHelper("machine-set \"from the child\"", output), 0u);
    EXPECT_TRUE(fs::exists(store));

    RegKeyPtr key;
    std::wstring value;
    ASSERT_EQ(RegOpenKey(Hive::LocalMachine, L"Shared", 0, key), 0);
    ASSERT_EQ(key->GetString(L"Value", value), 0);
    EXPECT_EQ(value, L"from the child");

    // The key is still open when the helper reads, so the write must reach the store without
    // waiting for a close.
    ASSERT_EQ(key->SetString(L"Value", L"from the test"), 0);
    ASSERT_EQ(RunHelper("machine-get", output), 0u);
    EXPECT_EQ(output, "[from the test]");
}

TEST_F(MachineHive, TheMachineStateVariableStillNamesASharedFolder) {
    const fs::path shared = SandboxDir() / "shared machine";
    setenv(velmora::test::kMachineStateVariable, shared.c_str(), 1);
    std::string output;
    ASSERT_EQ(RunHelper("machine-set shared", output), 0u);
    EXPECT_TRUE(fs::exists(shared / "registry.db"));
    EXPECT_FALSE(fs::exists(fs::path(getenv("XDG_DATA_HOME")) / "velmora" / "registry.db"));
    ASSERT_EQ(RunHelper("machine-get", output), 0u);
    EXPECT_EQ(output, "[shared]");
}
