// The real uninstaller on an X screen, closed while its removal of a large installation runs: the
// program ends at once, and the files not reached by then stay.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XScreen.h"
#include "tests/uninstall/InstallFixture.h"
#include "uninstall/TemporaryCopy.h"
#include "uninstall/UninstallEntry.h"

namespace fs = std::filesystem;
using namespace plat;
using namespace uninstall_test;

namespace {

int ProcessOf(const std::string& program) {
    for (const ProcessInfo& process : ListProcesses()) {
        if (process.exePath == program) {
            return process.pid;
        }
    }
    return 0;
}

bool Within(std::chrono::seconds limit, const std::function<bool()>& done, std::chrono::milliseconds step) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(step);
    }
    return true;
}

size_t FilesBelow(const fs::path& folder) {
    size_t count = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        count += it->is_regular_file() ? 1 : 0;
    }
    return count;
}

TEST(UninstallCloseDuringRemoval, TheProgramEndsAtOnceAndTheRestStays) {
    const FixtureInstall install = MakeFixtureInstall(velmora::test::ReadWholeFile(UNINSTALL_PROGRAM));
    constexpr int kFolders = 100;
    constexpr int kFilesEach = 100;
    for (int d = 0; d < kFolders; ++d) {
        const fs::path folder = install.folder / "client" / "bulk" / ("d" + std::to_string(d));
        fs::create_directories(folder);
        for (int f = 0; f < kFilesEach; ++f) {
            std::ofstream(folder / ("f" + std::to_string(f) + ".dat")) << f;
        }
    }
    const size_t installed = FilesBelow(install.folder);
    ASSERT_GT(installed, static_cast<size_t>(kFolders * kFilesEach));

    // Centred on the screen (no panels under Xvfb); a point of its background, before it opens.
    const Image screen = velmora::test::CaptureScreen();
    ASSERT_FALSE(screen.IsNull());
    const Point origin{(screen.Width() - 760) / 2, (screen.Height() - 424) / 2};
    const COLORREF blank = velmora::test::ScreenPixel(origin.x + 300, origin.y + 60);
    // A pixel that could not be read differs from every later one: the click would come before
    // the window.
    ASSERT_NE(blank, CLR_INVALID);

    const std::wstring uninstall = ReadRegValue(Hive::LocalMachine, EntryKeyPath(), L"UninstallString", L"");
    auto starter = CreateProcess(WideToUtf8(uninstall), "");
    ASSERT_NE(starter, nullptr);
    ASSERT_EQ(starter->Wait(20000), kWaitObject0);
    const std::string copy = ToNativePath(TemporaryCopyPath());
    int pid = 0;
    ASSERT_TRUE(Within(
        std::chrono::seconds(20), [&] { return (pid = ProcessOf(copy)) != 0; },
        std::chrono::milliseconds(20)));

    // Once the confirm page is drawn, press its uninstall button.
    ASSERT_TRUE(Within(
        std::chrono::seconds(20),
        [&] {
            const COLORREF now = velmora::test::ScreenPixel(origin.x + 300, origin.y + 60);
            return now != blank && now != CLR_INVALID;
        },
        std::chrono::milliseconds(20)));
    ASSERT_TRUE(velmora::test::ClickAt(origin.x + 650, origin.y + 360));

    // The entry goes just before the files: the removal has begun. Hold the program there while
    // the close button is pressed, so that the press is waiting the moment it goes on.
    ASSERT_TRUE(Within(
        std::chrono::seconds(30), [] { return !EntryExists(); }, std::chrono::milliseconds(1)));
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    const bool clicked = velmora::test::ClickAt(origin.x + 732, origin.y + 26);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_TRUE(clicked);

    EXPECT_TRUE(Within(
        std::chrono::seconds(10), [&] { return ProcessOf(copy) == 0; }, std::chrono::milliseconds(10)));
    if (const int left = ProcessOf(copy)) {
        TerminateProcess(left, 0);
    }
    const size_t remaining = FilesBelow(install.folder);
    EXPECT_GT(remaining, 0u);
    EXPECT_LT(remaining, installed + 1);
}

}  // namespace
