// The test main of every test program: wraps each test in its own sandbox folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/Sandbox.h"

namespace {
class SandboxListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        velmora::test::EnterSandbox(std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        velmora::test::LeaveSandbox(info.result() != nullptr && info.result()->Failed());
    }
    void OnTestProgramEnd(const testing::UnitTest&) override { velmora::test::EndSandboxes(); }
};
}  // namespace

int main(int argc, char** argv) {
    // Before any library starts: GLib's slice allocator would keep freed and leaked blocks alike
    // in its own magazines, where the leak checker cannot tell them apart; with plain malloc a
    // leaked GObject of ours is reported. The accessibility bridge looks for a session bus that
    // tests do not have, and keeps what it allocated for the whole process.
    setenv("G_SLICE", "always-malloc", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // The programs the tests start run headless on purpose where no display is given
    // (platform/ui/DisplayHost.h, RequireDisplay); a test of the display check itself unsets it.
    setenv("VELMORA_HEADLESS", "1", 1);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SandboxListener);
    return RUN_ALL_TESTS();
}
