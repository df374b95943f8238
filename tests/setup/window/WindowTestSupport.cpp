/*
 * Runs the installer's dialog on its own thread, so that a test can drive it from outside while
 * its modal loop is running. The constructor waits on a promise that the modal hook fulfils with
 * the first window shown; after that the hook counts and answers later modals. URL recording works
 * separately, through a shell script put first on PATH that appends to a file, which is polled
 * until enough lines have arrived.
 */
#include "tests/setup/window/WindowTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>

#include "platform/ui/Input.h"
#include "platform/ui/Modal.h"
#include "telemetry/BiEvent.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {

RunningInstaller::RunningInstaller(std::function<void(plat::HWND box)> boxAnswer)
    : boxAnswer_(std::move(boxAnswer)) {
    std::future<plat::HWND> window = shown_.get_future();
    // The first modal loop is the window's own; later ones are its boxes.
    plat::SetModalHook([this](plat::HWND modal) {
        // exchange returns the old value, which is false only for the first modal, so the promise
        // is set once; setting it again would throw.
        if (!windowShown_.exchange(true)) {
            shown_.set_value(modal);
            return;
        }
        ++boxes;
        if (boxAnswer_) {
            boxAnswer_(modal);
        }
    });
    thread_ = std::thread([this] {
        dialog_.DoModal();
        ended_ = true;
    });
    window_ = window.get();
}

RunningInstaller::~RunningInstaller() {
    if (!ended_ && plat::IsWindow(window_)) {
        plat::PostMessage(window_, plat::WM_COMMAND, plat::IDCANCEL, 0);
    }
    thread_.join();
    // Cleared only after the join, because the hook uses this object and the dialog's thread may
    // call it until then.
    plat::SetModalHook(nullptr);
}

void RunningInstaller::Command(uint32_t id) {
    plat::SendMessage(window_, plat::WM_COMMAND,
                      plat::MAKEWPARAM(static_cast<uint16_t>(id), plat::BN_CLICKED), 0);
}

plat::HWND RunningInstaller::Control(uint32_t id) const {
    return plat::GetDlgItem(window_, id);
}

std::wstring RunningInstaller::LabelText(uint32_t id) const {
    const CWQSkinText* label = CWQSkinText::FromHandle(Control(id));
    return label != nullptr ? label->GetText() : L"<no label>";
}

bool RunningInstaller::Visible(uint32_t id) const {
    return plat::HasVisibleStyle(Control(id));
}

bool RunningInstaller::Checked() const {
    return plat::SendMessage(Control(CWQDownloadDlg::kAgreementCheck), plat::BM_GETCHECK, 0, 0) ==
           plat::BST_CHECKED;
}

bool RunningInstaller::WaitEnded() {
    return WaitFor([this] { return ended_.load(); }, std::chrono::seconds(10));
}

UrlRecorder::UrlRecorder() : record_(SandboxDir() / "opened-urls.txt") {
    const std::filesystem::path bin = SandboxDir() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path opener = bin / "xdg-open";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before anything can run it.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record_.string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    // The environment is the whole process's: no telemetry thread may read it while it changes.
    WaitForBiEvents(20000);
    setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
}

UrlRecorder::~UrlRecorder() {
    // Restoring PATH changes the environment too, so the telemetry threads have to be waited for
    // here as well.
    WaitForBiEvents(20000);
    setenv("PATH", oldPath_.c_str(), 1);
}

std::vector<std::string> UrlRecorder::WaitForUrls(size_t count) const {
    std::vector<std::string> urls;
    WaitFor([&] {
        // Each poll rereads the file from its start, so URLs kept from the last poll would be
        // counted twice.
        urls.clear();
        std::ifstream in(record_);
        for (std::string line; std::getline(in, line);) {
            urls.push_back(line);
        }
        return urls.size() >= count;
    });
    return urls;
}

void ClickControl(plat::HWND control) {
    const plat::Rect rect = plat::GetClientRect(control);
    plat::PostClick(control, plat::Point{rect.Width() / 2, rect.Height() / 2});
}

}  // namespace velmora::test
