// The launcher's real surroundings: the platform's command line, clock and processes, the display
// host, the procedure manager, telemetry, the shell and the main window.
#include <atomic>
#include <cstdlib>
#include <thread>

#include "Procedure/ProcedureManager.h"
#include "launcher/app/CWQLauncherApp.h"
#include "launcher/messagebox/WQMsgBox.h"
#include "launcher/pages/CWQWebClient.h"
#include "launcher/pages/InitCef.h"
#include "launcher/window/CWQLauncherDlg.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/FolderLockCall.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Drawing.h"
#include "telemetry/BiEvent.h"

namespace {

// Set in the environment of an unattended run.
constexpr const char* kPressStartVariable = "VELMORA_LAUNCHER_PRESS_START";
// A running launcher's window gets this long to answer a start that calls it forward.
constexpr uint32_t kRunningWindowAnswerMilliseconds = 2000;

class ManagerProcedures : public ProcedureStarter {
public:
    void Init(plat::HWND mainWindow) override { theProcedureManager.Init(mainWindow, ShowMsgBox); }
    bool StartSelfPatch() override { return theProcedureManager.StartSelfPatch(); }
    bool StartGamePatch(std::string baseUrl) override { return theProcedureManager.StartGamePatch(baseUrl); }
    bool StartGameRepair(std::string baseUrl) override {
        return theProcedureManager.StartGameRepair(baseUrl);
    }
    bool StartGameInstall(std::string baseUrl) override {
        return theProcedureManager.StartGameInstall(baseUrl);
    }
    bool IsBusy() const override { return theProcedureManager.IsBusy(); }
};

bool StartDetached(const std::string& commandLine, const std::string& workingFolder, uint32_t* error,
                   const plat::FolderLock* handOver = nullptr) {
    // The child outlives the launcher, which ends right after it.
    if (plat::StartDetachedProcess(commandLine, workingFolder, handOver)) {
        return true;
    }
    if (error != nullptr) {
        *error = plat::GetLastError();
    }
    return false;
}

void OpenPage(const plat::Rect& place, const std::wstring& url, plat::HWND parent) {
    // The page keeps its client alive.
    std::shared_ptr<CWQWebClient> client = CWQWebClient::Create();
    client->SetRect(place.left, place.top, place.Width(), place.Height());
    client->OpenPage(url, parent);
}

LauncherServices RealServices(CWQLauncherApp& app, const std::string& commandLine) {
    static ManagerProcedures procedures;
    LauncherServices services;
    services.procedures = &procedures;
    services.sendEvent = [](std::wstring name, std::wstring parameter) {
        SendBiEvent(std::move(name), std::move(parameter));
    };
    services.openUrl = [](const std::string& url) { return plat::OpenUrl(url); };
    services.startProcess = [](const std::string& commandLine, const std::string& folder, uint32_t* error) {
        return StartDetached(commandLine, folder, error);
    };
    services.restartLauncher = [lock = app.HeldFolderLock()](const std::string& commandLine,
                                                             uint32_t* error) {
        return StartDetached(commandLine, "", error, lock);
    };
    services.openPage = OpenPage;
    if (std::getenv(kPressStartVariable) != nullptr) {
        // Unattended runs (the end-to-end tests) press the start button as soon as it is enabled.
        services.onReady = [](plat::HWND window) {
            plat::PostMessage(window, plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kStartButton, 0), 0);
        };
    }
    services.argumentText = app.ArgumentText();
    services.commandLine = commandLine;
    return services;
}

// Loads the fonts and the text layout machinery once, so that the first paint of the labels does
// not wait for it.
void WarmUpText() {
    plat::DC dc(plat::Image::Create(1, 1));
    plat::Font font;
    font.height = 18;
    dc.SelectFont(font);
    dc.GetTextExtent(L"0");
}

void RunWindow(CWQLauncherApp& app) {
    // The browser first, before any thread of ours (it starts the display host too).
    InitCef();
    // Shown on the screen when there is one; without a display everything runs unseen. The text
    // machinery warms up meanwhile.
    std::thread warmUp(WarmUpText);
    plat::StartDisplayHost();
    warmUp.join();
    LauncherServices services = RealServices(app, app.Environment().commandLine());
    // A start of the launcher in this folder calls this window forward while it is at work: the
    // window's own thread does what a click on its tray icon does. Only an open window answers.
    std::atomic<plat::HWND> window{nullptr};
    services.onOpened = [&window](plat::HWND opened) { window = opened; };
    plat::FolderLockListener calls(*app.HeldFolderLock(), [&window] {
        return plat::PostMessage(window.load(), WM_TRAY_NOTIFY, 0, plat::WM_LBUTTONDOWN);
    });
    // From its close on, the launcher only winds down: a start waits for it to end instead.
    services.onClosing = [&app, &calls] {
        calls.Stop();
        app.WindowClosing();
    };
    CWQLauncherDlg dialog(std::move(services));
    dialog.DoModal();
}

}  // namespace

LauncherEnvironment DefaultLauncherEnvironment() {
    LauncherEnvironment environment;
    environment.commandLine = [] { return plat::GetCommandLine(); };
    environment.argumentText = [] { return plat::GetArgumentText(); };
    environment.moduleFileName = [] { return plat::FileNameOf(plat::GetModulePath()); };
    environment.sleep = [](uint32_t milliseconds) { plat::Sleep(milliseconds); };
    environment.startProcess = [](const std::wstring& commandLine, const plat::FolderLock& lock) {
        StartDetached(plat::WideToUtf8(commandLine), "", nullptr, &lock);
    };
    environment.showStartFailure = [](const std::wstring& text) {
        // The starter shows no window of its own: the display host starts for the box alone.
        if (plat::StartDisplayHost()) {
            ShowMsgBox(text, L"Attention", nullptr);
        }
    };
    environment.showRunningWindow = [](const std::string& folder) {
        return plat::CallFolderLockHolder(folder, kRunningWindowAnswerMilliseconds);
    };
    environment.runWindow = RunWindow;
    return environment;
}
