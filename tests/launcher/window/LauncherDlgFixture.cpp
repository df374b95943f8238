/*
 * Drives the launcher's main window in a sandbox folder and records what it asks of the outside.
 * Each way of opening the window builds its services in MakeServices, whose callbacks write into
 * the fixture's members, while the modal hook from SetUp records each message box and presses the
 * button that the script names. The lock guards the events and answers and the adding of boxes and
 * processes, since windows, events and starts may run on other threads. Tests read the public
 * records without it, so they must first wait for the work to end.
 */
#include "tests/launcher/window/LauncherDlgFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Procedure/ProcedureMessages.h"
#include "engine/patch/PatchMessages.h"
#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WindowTree.h"

namespace velmora::test {

namespace fs = std::filesystem;

void RecordingProcedures::Init(plat::HWND) {
    calls.push_back("init");
}
bool RecordingProcedures::StartSelfPatch() {
    return Start("self");
}
bool RecordingProcedures::StartGamePatch(std::string baseUrl) {
    return Start("patch " + baseUrl);
}
bool RecordingProcedures::StartGameRepair(std::string baseUrl) {
    return Start("repair " + baseUrl);
}
bool RecordingProcedures::StartGameInstall(std::string baseUrl) {
    return Start("install " + baseUrl);
}
namespace {

// The error is written only on failure, and is read straight after the failed call, before another
// call can replace it.
bool StartForReal(const std::string& line, const std::string& folder, uint32_t* error) {
    if (plat::StartDetachedProcess(line, folder)) {
        return true;
    }
    *error = plat::GetLastError();
    return false;
}

}  // namespace

// The call is recorded before it is judged, so a refused start shows in the list too.
bool RecordingProcedures::Start(const std::string& call) {
    calls.push_back(call);
    return accept && !busy;
}

void LauncherDlgTest::SetUp() {
    originalFolder_ = plat::GetCurrentFolder();
    fs::create_directories("inst/Launcher");
    ASSERT_TRUE(plat::SetCurrentFolder("inst/Launcher"));
    // The three addresses end differently, so a recorded call shows which section its address came
    // from.
    std::ofstream("launcher.ini") << "[update]\nupdateUrl=http://127.0.0.1:9/up\n"
                                  << "[repaire]\nrepaireUrl=http://127.0.0.1:9/rp\n"
                                  << "[install]\ninstallUrl=http://127.0.0.1:9/in\n";
    plat::SetModalHook([this](plat::HWND box) {
        // The hook also sees the main window's modal run; without this exit it would be recorded
        // as a box and sent a button press.
        if (dialog != nullptr && box == dialog->GetSafeHwnd()) {
            return;  // the main window's own run
        }
        Box seen;
        seen.title = plat::GetWindowText(box);
        seen.text = plat::GetWindowText(plat::GetDlgItem(box, 1008));
        seen.minimizeShown = plat::HasVisibleStyle(plat::GetDlgItem(box, 1032));
        int answer = 2;
        {
            std::lock_guard<std::mutex> guard(lock_);
            boxes.push_back(seen);
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
            }
        }
        // Answer({1, 3}) presses 1005 on the first box and 1032 on the second; a third box finds
        // the script empty and gets 1006, the cancel button.
        const uint16_t button = answer == 1 ? 1005 : answer == 3 ? 1032 : answer == 4 ? 1033 : 1006;
        // Posted rather than sent, so the press waits in the queue for the box's own run instead
        // of being handled inside the hook.
        plat::PostMessage(box, plat::WM_COMMAND, plat::MAKEWPARAM(button, 0), 0);
    });
}

// The order matters: the modal thread uses the dialog and must be joined before the dialog goes,
// and the hook, which captures this fixture, is removed after both.
void LauncherDlgTest::TearDown() {
    EndModalRun();
    dialog.reset();
    plat::SetModalHook(nullptr);
    plat::SetCurrentFolder(originalFolder_);
}

void LauncherDlgTest::RunModal() {
    dialog = std::make_unique<CWQLauncherDlg>(MakeServices(L"-runbin ", "Launch.bin -runbin "));
    hwnd = nullptr;
    std::packaged_task<intptr_t()> run([this] { return dialog->DoModal(); });
    // The future has to be taken before the task is moved into the thread.
    modalResult_ = run.get_future();
    modalThread_ = std::thread(std::move(run));
    // Polls every 5 ms for about ten seconds. A run that ends early also stops the wait, and hwnd
    // may then be null.
    for (int waited = 0; waited < 10000; waited += 5) {
        plat::HWND made = dialog->GetSafeHwnd();
        if ((made != nullptr && plat::IsModalRunning(made)) ||
            modalResult_.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) {
            hwnd = made;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "the modal run never started";
}

intptr_t LauncherDlgTest::RunModalHere() {
    // The dialog is stored before its run begins, so the hook can tell the main window from a box.
    dialog = std::make_unique<CWQLauncherDlg>(MakeServices(L"-runbin ", "Launch.bin -runbin "));
    return dialog->DoModal();
}

// Taking the result empties the future, so a second call after a success gives nullopt, as does a
// call without RunModal.
std::optional<intptr_t> LauncherDlgTest::WaitForModalEnd(int milliseconds) {
    if (!modalResult_.valid() ||
        modalResult_.wait_for(std::chrono::milliseconds(milliseconds)) != std::future_status::ready) {
        return std::nullopt;
    }
    return modalResult_.get();
}

// Does nothing for tests that never called RunModal. If the window is already gone, the run has no
// need of an end and is only joined.
void LauncherDlgTest::EndModalRun() {
    if (!modalThread_.joinable()) {
        return;
    }
    plat::HWND window = dialog->GetSafeHwnd();
    if (window != nullptr) {
        plat::EndModal(window, -1);
    }
    modalThread_.join();
}

void LauncherDlgTest::Open(const std::wstring& argumentText, const std::string& commandLine) {
    dialog = std::make_unique<CWQLauncherDlg>(MakeServices(argumentText, commandLine));
    ASSERT_TRUE(dialog->Create());
    hwnd = dialog->GetSafeHwnd();
}

// The callbacks capture this fixture, so the dialog that holds them must not outlive it.
LauncherServices LauncherDlgTest::MakeServices(const std::wstring& argumentText,
                                               const std::string& commandLine) {
    LauncherServices services;
    services.procedures = &procedures;
    services.sendEvent = [this](std::wstring name, std::wstring parameter) {
        // Sleeps before taking the lock, so a slow event does not hold up the other recorders.
        std::this_thread::sleep_for(eventDelay);
        std::lock_guard<std::mutex> guard(lock_);
        events_.emplace_back(std::move(name), std::move(parameter));
    };
    services.openUrl = [this](const std::string& url) {
        openedUrls.push_back(url);
        return urlOpens;
    };
    // Each window gets a limit of its own, all reading the one clock that the test sets.
    services.pageUrlLimit = std::make_shared<PageUrlLimit>([this] { return clockMilliseconds.load(); });
    services.startProcess = [this](const std::string& line, const std::string& folder, uint32_t* error) {
        std::lock_guard<std::mutex> guard(lock_);
        // Recorded before the outcome is known, so failed starts are listed too.
        startedProcesses.emplace_back(line, folder);
        if (realProcessStarts) {
            return StartForReal(line, folder, error);
        }
        if (!processStarts) {
            *error = processError;
        }
        return processStarts;
    };
    // The restart is recorded as a start in the current folder.
    services.restartLauncher = [start = services.startProcess](const std::string& line, uint32_t* error) {
        return start(line, "", error);
    };
    services.openPage = [this](const plat::Rect& place, const std::wstring& url, plat::HWND) {
        openedPages.emplace_back(place, url);
    };
    services.onClosing = [this] { closings.push_back(plat::IsWindowVisible(dialog->GetSafeHwnd())); };
    services.argumentText = argumentText;
    services.commandLine = commandLine;
    return services;
}

// Later modes are reached through earlier ones: MODE_REPAIR first goes to MODE_PATCH, then
// confirms the box that the failed patch raises. Whether GameInfo.ini exists decides between
// install and patch.
void LauncherDlgTest::Reach(LauncherMode mode) {
    switch (mode) {
        case MODE_SELF_PATCH:
            break;
        case MODE_INSTALL:
            fs::remove("../GameInfo.ini");
            Send(WM_PROC_SELF_NO_NEED);
            break;
        case MODE_PATCH:
            std::ofstream("../GameInfo.ini") << "[Version]\n";
            Send(WM_PROC_SELF_NO_NEED);
            break;
        case MODE_REPAIR:
            Reach(MODE_PATCH);
            Answer({1});
            Send(WM_PROC_PATCH_ERR_APPLY);
            break;
        case MODE_RP_INSTALL:
            Reach(MODE_INSTALL);
            Answer({1});
            Send(WM_PATCH_INSTALL_FAILED);
            break;
        case MODE_READY:
            Reach(MODE_PATCH);
            Send(WM_PROC_PATCH_DONE);
            break;
    }
    ASSERT_EQ(dialog->Mode(), mode);
    // Leaves the test with only the records of its own steps.
    ClearRecords();
}

plat::LRESULT LauncherDlgTest::Send(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return plat::SendMessage(hwnd, message, wParam, lParam);
}

// The pointers travel as they are, without a copy made here.
plat::LRESULT LauncherDlgTest::SendText(plat::UINT message, const char* wText, const char* lText) {
    return Send(message, reinterpret_cast<plat::WPARAM>(wText), reinterpret_cast<plat::LPARAM>(lText));
}

std::wstring LauncherDlgTest::Label(uint32_t id) const {
    return plat::GetWindowText(plat::GetDlgItem(hwnd, id));
}

std::vector<std::pair<std::wstring, std::wstring>> LauncherDlgTest::Events() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::pair<std::wstring, std::wstring>> events;
    for (const auto& event : events_) {
        // The start-up event can arrive at any moment, so it would make counts and order vary.
        if (event.first != L"LE_LauncherStart") {
            events.push_back(event);
        }
    }
    return events;
}

std::vector<std::pair<std::wstring, std::wstring>> LauncherDlgTest::AllEvents() {
    std::lock_guard<std::mutex> guard(lock_);
    return events_;
}

std::vector<std::wstring> LauncherDlgTest::EventNames() {
    std::vector<std::wstring> names;
    // Events takes the lock itself; holding it here as well would deadlock.
    for (const auto& event : Events()) {
        names.push_back(event.first);
    }
    return names;
}

// The start-up event is kept for AllEvents. Unused answers, opened pages and closings also stay.
void LauncherDlgTest::ClearRecords() {
    std::lock_guard<std::mutex> guard(lock_);
    events_.erase(std::remove_if(events_.begin(), events_.end(),
                                 [](const auto& event) { return event.first != L"LE_LauncherStart"; }),
                  events_.end());
    procedures.calls.clear();
    boxes.clear();
    openedUrls.clear();
    startedProcesses.clear();
}

void LauncherDlgTest::Answer(std::vector<int> answers) {
    std::lock_guard<std::mutex> guard(lock_);
    // Replaces any answers left over instead of adding to them.
    answers_.assign(answers.begin(), answers.end());
}

}  // namespace velmora::test
