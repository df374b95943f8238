// The test main of every test program: wraps each test in its own sandbox folder.
#include <gtest/gtest.h>

#include "tests/support/Sandbox.h"

namespace {
class SandboxListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        velmora::test::EnterSandbox(std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        velmora::test::LeaveSandbox(info.result() != nullptr && info.result()->Failed());
    }
};
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SandboxListener);
    return RUN_ALL_TESTS();
}
