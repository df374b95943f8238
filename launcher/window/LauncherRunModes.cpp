// The main window's run: modes, the start of each procedure, the questions and failure notices,
// the restart after a self patch, the repair and close buttons and the remaining-time timer.
#include <cmath>

#include "Procedure/UpdateSources.h"
#include "engine/core/Log.h"
#include "engine/core/TextConvert.h"
#include "launcher/messagebox/WQMsgBox.h"
#include "launcher/window/CWQLauncherDlg.h"
#include "launcher/window/LauncherTexts.h"
#include "platform/base/Text.h"

using namespace plat;

namespace {

constexpr const wchar_t* kAttention = L"Attention";
constexpr const wchar_t* kRepairTitle = L"Repair Client";
constexpr const wchar_t* kRepairRefusal =
    L"The client is currently being downloaded, so the repair function cannot be used. Please use it "
    L"after the download is complete.";
constexpr const wchar_t* kRepairQuestion =
    L"If update issues persist please try repairing the client. Note - the repair process may take some "
    L"time and we encourage you to wait patiently. If you are still unable to update the client, please "
    L"contact us via our official Facebook or Discord server.";
constexpr const wchar_t* kRestartFailed = L"Failed to restart the launcher! Please start it again.";
constexpr const char* kSelfPatchDoneLine = "NM_LAUNCHER_SELF_PATCH_DONE";

// The numbers follow the order of CWQLauncherDlg::Procedure (Patch 0, Repair 1, Install 2) and
// must change with it. It takes an int because that enum is private to the class.
const char* NameOf(int procedure) {
    switch (procedure) {
        case 0:
            return "game patch";
        case 1:
            return "game repair";
        default:
            return "game install";
    }
}

}  // namespace

void CWQLauncherDlg::SetMode(LauncherMode mode) {
    m_mode = mode;
    // Each mode's progress events start again from zero, also when the same mode is set once more.
    m_lastPercent.fill(0);
}

void CWQLauncherDlg::ClearProgressTexts() {
    // Relies on the eleven label ids running without a gap from 1011 to 1021. The status label is
    // the last of them, so a status text must be set after this call, not before.
    for (uint32_t id = kLabelCurrentCaption; id <= kStatusLabel; ++id) {
        SetLabel(id, L"");
    }
    m_repairFileCount = 0;
    m_newVersion.clear();
    m_currentVersion.clear();
    m_patchTotal = 0;
    m_patchDone = 0;
    m_patchPackageCount = 0;
    m_patchPackageIndex = 0;
}

void CWQLauncherDlg::ReadRepairFlag() {
    // Found anywhere in the command line. RestartLauncher writes the same word, which carries the
    // flag over to the restarted launcher.
    m_repairFlag = m_services.commandLine.find("-repaire") != std::string::npos;
}

void CWQLauncherDlg::StartUpdateCheck() {
    SetMode(MODE_PATCH);
    ClearProgressTexts();
    SetStatus(L"Checking version...");
    // Comes last because a refused start may at once show a failure, set another mode and start a
    // repair; nothing after it may overwrite that.
    StartProcedure(Procedure::Patch);
}

void CWQLauncherDlg::StartRepair() {
    StartProcedure(Procedure::Repair);
}

void CWQLauncherDlg::StartInstall() {
    StartProcedure(Procedure::Install);
}

// Ends in one of three ways: the procedure runs, it is remembered until the running worker has
// reported, or the refusal is handled as that procedure's failure.
void CWQLauncherDlg::StartProcedure(Procedure procedure) {
    RestorePercentRange();
    ProcedureStarter& procedures = *m_services.procedures;
    bool started = false;
    switch (procedure) {
        case Procedure::Patch:
            started = procedures.StartGamePatch(ReadBaseUrl(kUpdateSource, 0, kLauncherSettingsPath));
            break;
        case Procedure::Repair:
            started = procedures.StartGameRepair(ReadBaseUrl(kRepairSource, 0, kLauncherSettingsPath));
            break;
        case Procedure::Install:
            started = procedures.StartGameInstall(ReadBaseUrl(kInstallSource, 0, kLauncherSettingsPath));
            break;
    }
    if (started) {
        return;
    }
    if (procedures.IsBusy()) {
        // Asked from a message of a worker that still runs (the patch engine's install messages
        // come before the install worker's result): start it once that worker has reported.
        m_hasPendingStart = true;
        // There is room for one waiting start; a later request replaces an earlier one.
        m_pendingStart = procedure;
        return;
    }
    OnStartRefused(procedure);
}

void CWQLauncherDlg::StartPendingProcedure() {
    if (!m_hasPendingStart) {
        return;
    }
    // Cleared before the start, because StartProcedure sets it again if a worker is still busy.
    m_hasPendingStart = false;
    StartProcedure(m_pendingStart);
}

void CWQLauncherDlg::OnStartRefused(Procedure procedure) {
    // Nothing runs now: the window must not wait in a mode that nothing will end.
    WriteLog("FILE=%s,LINE=%d ,start of the %s refused", __FILE__, __LINE__,
             NameOf(static_cast<int>(procedure)));
    // This cannot go round in circles: a refused patch or install offers a repair, and a refused
    // repair only reports and closes.
    switch (procedure) {
        case Procedure::Patch:
            OnGamePatchFailed();
            break;
        case Procedure::Repair:
            OnRepairFailed();
            break;
        case Procedure::Install:
            OnInstallFailed();
            break;
    }
}

// A null status leaves the present text standing.
void CWQLauncherDlg::OfferRepair(const wchar_t* status, const wchar_t* question, LauncherMode mode) {
    if (status != nullptr) {
        SetStatus(status);
    }
    if (AskBox(question, kAttention) == 1) {
        // The mode is set before the repair starts, so that the worker's first messages already
        // find it.
        SetMode(mode);
        StartRepair();
    } else {
        CloseWindow();
    }
}

void CWQLauncherDlg::AskRepair() {
    OfferRepair(nullptr, L"Repair game?", MODE_REPAIR);
}

void CWQLauncherDlg::OnSelfPatchFailed() {
    SetStatus(L"Failed to check version update!");
    AskBox(L"Failed to check version update! Try again later!", kAttention);
    CloseWindow();
}

void CWQLauncherDlg::OnGamePatchFailed() {
    OfferRepair(L"Failed to check version update!", L"Update failed! Repair game?", MODE_REPAIR);
}

void CWQLauncherDlg::OnInstallFailed() {
    // The alternate download is the repair procedure run under MODE_RP_INSTALL, a mode in which
    // the repair button is refused as during an install.
    OfferRepair(L"Game installation failed!",
                L"The game installation has failed, do you want to use the alternate download mode?",
                MODE_RP_INSTALL);
}

// The last resort has failed, so there is no further offer: the launcher ends once the box is
// answered.
void CWQLauncherDlg::OnRepairFailed() {
    SetStatus(L"Failed to repair game!");
    AskBox(L"Failed to repair game! Try again later!", kAttention);
    CloseWindow();
}

void CWQLauncherDlg::RestartLauncher() {
    m_progress.SetPos(100);
    m_progress.StepIt();
    std::wstring line = L"Launcher.exe";
    // Hands the new launcher what this one was started with. With the flag set and an argument
    // text of "abc" the line is "Launcher.exe -repaire abc".
    if (m_repairFlag) {
        line += L" -repaire";
    }
    if (!m_services.argumentText.empty()) {
        line += L" " + m_services.argumentText;
    }
    uint32_t error = 0;
    if (!m_services.restartLauncher(WideToUtf8(line), &error)) {
        WriteLog("FILE=%s,LINE=%d ,restart failed, errorcode =%u, cmdline =%s", __FILE__, __LINE__, error,
                 WideToUtf8(line).c_str());
        SetStatus(kRestartFailed);
        AskBox(kRestartFailed, kAttention);
    }
    WriteLog("%s", kSelfPatchDoneLine);
    // This launcher ends whether or not the new one came up; after a failure the user has been
    // told to start it by hand.
    CloseWindow();
}

void CWQLauncherDlg::OnBnClickedRepair() {
    // Only one procedure runs at a time: while one runs, a repair could not start.
    if (m_mode == MODE_INSTALL || m_mode == MODE_RP_INSTALL || m_services.procedures->IsBusy()) {
        AskBox(kRepairRefusal, kRepairTitle);
        return;
    }
    if (AskBox(kRepairQuestion, kRepairTitle, 3) == 1) {
        // Kept so that a refused start can put the launcher back, for example into MODE_READY,
        // where the close button asks its short question.
        const LauncherMode before = m_mode;
        SetMode(MODE_REPAIR);
        // This path calls the procedures directly instead of through StartProcedure, which would
        // treat a refusal as a failed repair and close the launcher. It therefore has to restore
        // the bar's range itself.
        RestorePercentRange();
        // Nothing runs (checked above), so a refusal is the user keeping the running game: the
        // launcher stays as it was, with nothing failed.
        if (!m_services.procedures->StartGameRepair(ReadBaseUrl(kRepairSource, 0, kLauncherSettingsPath))) {
            WriteLog("FILE=%s,LINE=%d ,repair not started; the launcher stays as it was", __FILE__, __LINE__);
            SetMode(before);
        }
    }
}

void CWQLauncherDlg::OnBnClickedClose() {
    // Nothing is being downloaded in this mode, so a plain question is enough.
    if (m_mode == MODE_READY) {
        if (AskBox(L"\r\nAre you sure to exit?", L"Tips") == 1) {
            CloseWindow();
        }
        return;
    }
    const int answer =
        AskBox(L"\r\nDirectly exiting will interrupt the download of game resources", L"Tips", 2);
    // Answer 3 only hides the window: the work goes on, and a left click on the tray icon brings
    // the window back. Answer 4 ends the launcher, and any other leaves everything as it is.
    if (answer == 3) {
        ShowWindow(m_hWnd, SW_HIDE);
    } else if (answer == 4) {
        CloseWindow();
    }
}

void CWQLauncherDlg::OnTimer(uintptr_t id) {
    if (id != kRemainingTimeTimer) {
        return;
    }
    // Keeps the division below from a zero speed; the labels then keep their last texts.
    if (m_downloadSpeed < 1) {
        return;
    }
    // Seconds left at the present speed: 3000000 in total with 1000000 done at 500000 per second
    // leaves 4.
    const double remaining = (m_installTotal - m_installDone) / m_downloadSpeed;
    // Written as a negation so that a result that is not a number is turned away too, along with
    // zero and negative ones.
    if (!(remaining > 0)) {
        return;
    }
    SetLabel(kLabelCountCaption, L"Time:");
    SetLabel(kLabelCountValue, FormatRemainingTime(static_cast<int64_t>(remaining)));
    const double percent = m_installTotal == 0 ? 0 : m_installDone / m_installTotal * 100;
    SetLabel(kLabelProgressValue, FormatText("%.2f%%(%sB/%sB)", percent,
                                             FormatSizeText(static_cast<int64_t>(m_installDone)).c_str(),
                                             FormatSizeText(static_cast<int64_t>(m_installTotal)).c_str()));
}

// Each part is cut down to its own unit: 90061 seconds are 25 hours, 1 minute and 1 second, shown
// as "01:01:01".
std::wstring CWQLauncherDlg::FormatRemainingTime(int64_t seconds) {
    const long hours = static_cast<long>((seconds / 3600) % 24);
    const long minutes = static_cast<long>((seconds / 60) % 60);
    const long rest = static_cast<long>(seconds % 60);
    return FormatText("%02ld:%02ld:%02ld", hours, minutes, rest);
}

std::wstring CWQLauncherDlg::FileNameOfPath(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    // A path that ends in a backslash gives an empty name.
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void CWQLauncherDlg::EnterReady() {
    SetMode(MODE_READY);
    SetLabel(kLabelSpeedCaption, L"");
    SetLabel(kLabelSpeedValue, L"");
    EnableWindow(m_startButton.GetSafeHwnd(), true);
    if (m_services.onReady) {
        // Called last, when the mode is set and the start button already works.
        m_services.onReady(m_hWnd);
    }
}

void CWQLauncherDlg::ProgressEvent(LauncherMode slot, double percent, const wchar_t* eventName) {
    // The array has five places, for modes 0 to 4, so MODE_READY must not be passed as the slot.
    int32_t& last = m_lastPercent[static_cast<size_t>(slot)];
    // Sends an event once the percentage has grown by at least 10 since the last one sent. After
    // 0, 9.99 sends nothing and 10.40 sends "10.40"; a jump from there to 37.8 sends a single
    // event, and the next is due at 47.
    if (last + 10 <= percent) {
        SendEvent(eventName, FormatText("%.2f", percent));
        last = static_cast<int32_t>(percent);
    }
}

void CWQLauncherDlg::ShowProgress(double percent) {
    // The fraction is cut off, not rounded, so 99.9 shows as 99 and the bar is full only at 100.
    m_progress.SetPos(static_cast<int32_t>(percent));
    m_progress.StepIt();
}

void CWQLauncherDlg::RestorePercentRange() {
    // The unpack pass counts packages on the bar; every later percent needs the range of 100 again.
    if (m_progress.GetUpper() != 100) {
        m_progress.SetRange(100);
    }
}

void CWQLauncherDlg::SetLabel(uint32_t id, const std::wstring& text) {
    // The game-start thread gets here too, through SetStatus. The text then travels as a message
    // to the window's thread, which must be serving messages for the call to return.
    SetWindowText(GetDlgItem(m_hWnd, id), text);
}

void CWQLauncherDlg::SetStatus(const std::wstring& text) {
    SetLabel(kStatusLabel, text);
}

void CWQLauncherDlg::SendEvent(const wchar_t* eventName, const std::wstring& parameter) {
    // Called without a check, unlike onOpened and onReady, so the services must supply it. It runs
    // on the window's thread and on the game-start thread.
    m_services.sendEvent(eventName, parameter);
}

int CWQLauncherDlg::AskBox(const std::wstring& text, const std::wstring& title, int mode) {
    // The callers read an answer of 1 as agreement; the close question, asked with mode 2, looks
    // for 3 and 4 instead.
    return ShowMsgBoxMode(text, title, m_hWnd, mode);
}
