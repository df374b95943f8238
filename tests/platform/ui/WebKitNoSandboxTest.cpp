// Pages on a system where WebKit's web-process sandbox cannot start (run under Xvfb). The test
// makes this process such a system the way some containers are: a seccomp filter, which every
// child inherits, refuses to make namespaces (unshare, setns, clone with a namespace flag; clone3,
// whose flags a filter cannot read, reports itself missing so that callers use clone). Bubblewrap
// then fails as it does there: the layer's probe finds that out, logs why, and the pages run
// without the sandbox and still show.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/BrowserHost.h"
#include "platform/ui/DisplayHost.h"
#include "tests/platform/ui/BrowserTestSupport.h"
#include "tests/platform/ui/UiTestWindows.h"
#include "tests/support/Sandbox.h"

namespace plat {
namespace {

using Kind = PageEvent::Kind;

// False when this system offers no such filter (the test is then skipped).
bool RefuseNamespaces() {
#if defined(__x86_64__)
    constexpr uint32_t kNamespaceFlags = CLONE_NEWNS | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER |
                                         CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWCGROUP;
    constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | EPERM;
    struct sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unshare, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, kRefuse),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_setns, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, kRefuse),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kNamespaceFlags, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, kRefuse),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
#else
    return false;
#endif
}

class WebKitNoSandboxTest : public testing::Test {
protected:
    void SetUp() override {
        if (!RefuseNamespaces()) {
            GTEST_SKIP() << "no seccomp filter on this system";
        }
        ASSERT_EQ(unshare(CLONE_NEWNET), -1) << "namespaces are still allowed";
        BrowserSettings settings;
        settings.userAgent = "launcher";
        settings.cacheFolder = (velmora::test::SandboxDir() / "cache").string();
        settings.bridgeModule = VELMORA_TEST_EXTENSION_DIR "/DocumentLoadedExtension.so";
        settings.moduleFile = VELMORA_BROWSER_MODULE;
        settings.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> guard(lock_);
            logged_.push_back(line);
        };
        ASSERT_TRUE(StartBrowserHost(settings)) << "no X display";
    }

    std::vector<std::string> Logged() {
        std::lock_guard<std::mutex> guard(lock_);
        return logged_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> logged_;  // guarded by lock_
};

TEST_F(WebKitNoSandboxTest, WhereTheSandboxCannotStartThePagesShowWithoutItAndTheLogSaysWhy) {
    const std::string url =
        "file://" +
        velmora::test::WriteSandboxFile(
            "page.html", "<!DOCTYPE html><html><body style=\"margin:0;background:#00ff00\"></body></html>")
            .string();
    // The page reports its end into the events: they outlive its window.
    std::vector<PageEvent> events;
    test::TopWindow top(Rect{100, 100, 900, 700}, test::PaintRedProc);
    HWND page = OpenPage(top.hwnd, Rect{50, 60, 250, 210}, url,
                         [&events](HWND, const PageEvent& event) { events.push_back(event); });
    ShowWindow(page, SW_SHOW);
    // The extension speaks and the page shows.
    ASSERT_TRUE(test::PumpUntilBrowser([&] {
        for (const PageEvent& event : events) {
            if (event.kind == Kind::Message && event.name == "documentLoaded") {
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(test::PumpUntilBrowser([] {
        return CurrentDisplayHost()->ScreenPixel(Point{100 + 60, 100 + 70}) == test::kGreen;
    }));

    std::string line;
    for (const std::string& logged : Logged()) {
        if (logged.find("run without a sandbox: ") != std::string::npos) {
            line = logged;
        }
    }
    ASSERT_FALSE(line.empty()) << "nothing logged";
    // Bubblewrap's own words follow.
    EXPECT_GT(line.size(), std::string("the pages' web processes run without a sandbox: ").size()) << line;
    const std::vector<std::string> namespaces = test::WebProcessNamespaces();
    ASSERT_FALSE(namespaces.empty());
    for (const std::string& web : namespaces) {
        EXPECT_EQ(web, test::NetworkNamespaceOf("self"));
    }
}

}  // namespace
}  // namespace plat
