#pragma once
// Drives the installer window from a test: the window runs modally on a thread of its own while
// the test sends it commands (each send waits until the window has handled it); modal boxes it
// opens are answered through the modal hook; URLs open through a stand-in "xdg-open" that
// records them.
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "setup/window/CWQDownloadDlg.h"
#include "tests/setup/support/SetupTestSupport.h"

namespace velmora::test {

class RunningInstaller {
public:
    // Starts the window; `boxAnswer` answers each agreement box (nullptr: none is expected).
    explicit RunningInstaller(std::function<void(plat::HWND box)> boxAnswer = nullptr);
    ~RunningInstaller();
    RunningInstaller(const RunningInstaller&) = delete;
    RunningInstaller& operator=(const RunningInstaller&) = delete;

    plat::HWND Window() const { return window_; }
    CWQDownloadDlg& Dialog() { return dialog_; }
    // Sends the command of control `id` to the window, as its click would.
    void Command(uint32_t id);
    plat::HWND Control(uint32_t id) const;
    std::wstring LabelText(uint32_t id) const;
    bool Visible(uint32_t id) const;
    bool Checked() const;
    // Waits until the window has ended (DoModal returned); false after ten seconds.
    bool WaitEnded();
    std::atomic<int> boxes{0};

private:
    CWQDownloadDlg dialog_;
    plat::HWND window_ = nullptr;
    std::function<void(plat::HWND)> boxAnswer_;
    std::promise<plat::HWND> shown_;
    std::atomic<bool> windowShown_{false};
    std::thread thread_;
    std::atomic<bool> ended_{false};
};

// Installs a stand-in xdg-open first on PATH for the test's life; OpenedUrls() reads its record.
class UrlRecorder {
public:
    UrlRecorder();
    ~UrlRecorder();
    // Waits up to five seconds for at least `count` URLs; those recorded by then.
    std::vector<std::string> WaitForUrls(size_t count) const;

private:
    std::string oldPath_;
    std::filesystem::path record_;
};

// Clicks the control's centre through injected input.
void ClickControl(plat::HWND control);

}  // namespace velmora::test
