// The main window's reactions to the procedures' messages and to page messages.
#include "Procedure/ProcedureMessages.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/core/TextConvert.h"
#include "launcher/window/CWQLauncherDlg.h"
#include "launcher/window/LauncherTexts.h"
#include "platform/base/LastError.h"
#include "platform/base/Text.h"

using namespace plat;

namespace {

// The failure word of a self-patch or repair failure, by its offset from the first failure message.
const wchar_t* RepairFailureWord(UINT offset) {
    // The order must match the numbering of the failure messages, since the offset is the index: 0
    // gives "down version" and 7 gives "replace gameinfo". The self-patch and repair failures
    // share the table, so both message groups need the same order.
    static constexpr const wchar_t* kWords[] = {L"down version",   L"read version",    L"down gameinfo",
                                                L"cmp gameinfo",   L"create dir",      L"down rpfile",
                                                L"replace rpfile", L"replace gameinfo"};
    // The offset is unsigned, so a message below the first one would wrap to a large value and
    // also give the empty word.
    return offset < 8 ? kWords[offset] : L"";
}

// An event named by the mode; nullptr where the mode sends none.
struct ModeEvents {
    const wchar_t* selfPatch;
    const wchar_t* rpInstall;
    const wchar_t* patch;
    const wchar_t* repair;
};

// Modes without a column, such as MODE_INSTALL, give nullptr like an empty column does, so callers
// test the result before SendEvent.
const wchar_t* EventOf(const ModeEvents& events, LauncherMode mode) {
    switch (mode) {
        case MODE_SELF_PATCH:
            return events.selfPatch;
        case MODE_RP_INSTALL:
            return events.rpInstall;
        case MODE_PATCH:
            return events.patch;
        case MODE_REPAIR:
            return events.repair;
        default:
            return nullptr;
    }
}

constexpr ModeEvents kNewVersionEvents{L"LE_UpdateSelfVersion", L"LE_RPInstallVersion",
                                       L"LE_GamePatchVersion", L"LE_GameRepaireVersion"};
constexpr ModeEvents kFileStepEvents{L"LE_UpdateSelfDown", L"LE_RPInstallDown", L"LE_GamePatchDown",
                                     L"LE_GameRepaireDown"};
// The nullptr columns silence only the event; the window still reacts to the repair result in
// those modes.
constexpr ModeEvents kRepairFailEvents{nullptr, L"LE_RPInstallFail", nullptr, L"LE_GameRepaireFail"};
constexpr ModeEvents kRepairNoNeedEvents{nullptr, L"LE_RPInstallNoneed", nullptr, L"LE_GameRepaireNoneed"};
constexpr ModeEvents kRepairDoneEvents{nullptr, L"LE_RPInstallSuccess", nullptr, L"LE_GameRepaireSuccess"};

// The patch failures: the event's word, and whether the failure offers a repair.
struct PatchFailure {
    UINT message;
    const wchar_t* word;
    // True makes OnProcedureResult call OnGamePatchFailed after the event; false ends with the
    // event.
    bool offersRepair;
};
constexpr PatchFailure kPatchFailures[] = {
    {WM_PROC_PATCH_ERR_CHECK_GAMEINFO, L"check gameinfo", true},
    {WM_PROC_PATCH_ERR_CREATE_DIR, L"create dir", true},
    {WM_PROC_PATCH_ERR_PATCH_FILE, L"patch file", true},
    {WM_PROC_PATCH_ERR_CLIENT_VERSION, L"client version", false},
    {WM_PROC_PATCH_ERR_GAME_RUNNING, L"game running", false},
    {WM_PROC_PATCH_ERR_PATCH_INFO, L"down patchfile", false},
    {WM_PROC_PATCH_ERR_APPLY, L"file update", true},
};

// The install failures: the event's word, and whether the remaining-time timer stops (before or
// after the event, as the run has always done it).
struct InstallFailure {
    UINT message;
    const wchar_t* word;
    // True for failures after which OnProcedureResult kills the remaining-time timer before it
    // sends the event.
    bool stopsTimer;
};
constexpr InstallFailure kInstallFailures[] = {
    {WM_PROC_INSTALL_ERR_DOWN_PACKAGE, L"down page", true},
    {WM_PROC_INSTALL_ERR_DOWN_VERSION, L"down Verion", false},
    {WM_PROC_INSTALL_ERR_READ_VERSION, L"read Verion", false},
    {WM_PROC_INSTALL_ERR_CREATE_DIR, L"Create Dir", true},
    {WM_PROC_INSTALL_ERR_DOWN_INFO, L"down ini", true},
    {WM_PROC_INSTALL_ERR_PACKAGE_SIZE, L"get filesize", true},
    {WM_PROC_INSTALL_ERR_PACKAGE_INFO, L"anayl info", true},
    {WM_PROC_INSTALL_ERR_UNPACK, L"unzip page", false},
};

// A zero whole, as before a total has arrived, gives 0 instead of a division by zero. The result
// is not clamped: a part of 150 in a whole of 100 gives 150.
double Percent(double part, double whole) {
    return whole == 0 ? 0 : part / whole * 100;
}

// Tells whether a message ends a worker's run. The ranges lean on the numbering in
// ProcedureMessages.h: a new result message must fall inside one of them or be named here, or
// OnWndMsg will not start a pending procedure after it.
bool IsWorkerResult(UINT message) {
    return (message >= WM_PROC_SELF_ERR_DOWN_VERSION && message <= WM_PROC_SELF_DONE) ||
           (message >= WM_PROC_PATCH_ERR_CHECK_GAMEINFO && message <= WM_PROC_PATCH_DONE) ||
           (message >= WM_PROC_REPAIR_ERR_DOWN_VERSION && message <= WM_PROC_REPAIR_DONE) ||
           message == WM_PROC_INSTALL_ERR_DOWN_PACKAGE ||
           (message >= WM_PROC_INSTALL_DONE && message <= WM_PROC_INSTALL_ERR_UNPACK);
}

}  // namespace

// Offers a message to the page handler, then the patch engine's reactions, then the procedures'
// reactions, and stops at the first that takes it. The return value tells the caller whether one
// did.
bool CWQLauncherDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WEBVIEW_MESSAGE) {
        OnPageMessage(wParam, lParam);
        return true;
    }
    bool handled = OnPatchMessage(message, wParam, lParam);
    if (!handled) {
        handled = OnProcedureMessage(message, wParam, lParam);
    }
    // Comes after the reaction, because the reaction itself may ask for the next procedure, as
    // WM_PROC_SELF_NO_NEED does with StartUpdateCheck. It does not depend on handled, so a result
    // without a reaction still lets a pending procedure start.
    if (IsWorkerResult(message)) {
        // The worker that sent this no longer counts as running.
        StartPendingProcedure();
    }
    return handled;
}

// Depending on the message, wParam and lParam carry a plain number or a pointer to narrow text, so
// a case must read the parameter in the form its sender used. Cases that return true are finished;
// those that break go on to OnProcedureResult.
bool CWQLauncherDlg::OnProcedureMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PROC_SPEED: {
            // The number is kept for the remaining-time test in WM_PROC_INSTALL_BYTES, while the
            // label takes the ready-made text from lParam.
            m_downloadSpeed = static_cast<int32_t>(wParam);
            SetLabel(kLabelSpeedCaption, L"Speed: ");
            SetLabel(kLabelSpeedValue, MessageText(static_cast<uintptr_t>(lParam)) + L"B/s");
            for (uint32_t id : {kLabelSpeedValue, kLabelSpeedCaption}) {
                InvalidateRect(GetDlgItem(m_hWnd, id), nullptr);
            }
            return true;
        }
        case WM_PROC_FILE_BYTES:
            // Adds the current file's bytes to those of the finished packages: 300 finished and 50
            // of the current file give 350. The base, m_installFinished, moves only with
            // WM_PROC_INSTALL_BYTES.
            m_installDone = m_installFinished + static_cast<double>(static_cast<uint64_t>(wParam));
            return true;
        case WM_PROC_NEW_VERSION:
            SetLabel(kLabelNewCaption, L"Update Version: ");
            m_newVersion = MessageText(wParam);
            SetLabel(kLabelNewValue, m_newVersion);
            if (const wchar_t* event = EventOf(kNewVersionEvents, m_mode)) {
                SendEvent(event, m_newVersion);
            }
            return true;
        case WM_PROC_CUR_VERSION:
            m_currentVersion = MessageText(wParam);
            // A null or empty text becomes "Unknown", so the label is not left blank.
            if (m_currentVersion.empty()) {
                m_currentVersion = L"Unknown";
            }
            SetLabel(kLabelCurrentCaption, L"Current Version: ");
            SetLabel(kLabelCurrentValue, m_currentVersion);
            return true;
        case WM_PROC_REPAIR_FILE_COUNT:
            m_repairFileCount = static_cast<int32_t>(wParam);
            return true;
        case WM_PROC_REPAIR_FILE_STEP: {
            const int32_t step = static_cast<int32_t>(wParam);
            const int32_t index = static_cast<int32_t>(lParam);
            // A file counts as four steps and index starts at 1: step 2 of file 3 out of 10 gives
            // (4 * 2 + 2) / 40, which is 25 percent. Step 4 of the last file reaches 100.
            const double percent = Percent(4.0 * (index - 1) + step, 4.0 * m_repairFileCount);
            ShowProgress(percent);
            SetLabel(kLabelProgressCaption, L"Progress: ");
            SetLabel(kLabelProgressValue, FormatText("%.2f%%", percent));
            SetLabel(kLabelCountCaption, L"File: ");
            SetLabel(kLabelCountValue, FormatText("%d/%d", index, m_repairFileCount));
            if (const wchar_t* event = EventOf(kFileStepEvents, m_mode)) {
                ProgressEvent(m_mode, percent, event);
            }
            return true;
        }
        case WM_PROC_REPAIR_FILE_NAME:
            SetStatus(L"Repair: " + std::wstring(L"  ") + FileNameOfPath(MessageText(wParam)));
            InvalidateRect(GetDlgItem(m_hWnd, kStatusLabel), nullptr);
            return true;
        case WM_PROC_SELF_START:
            SendEvent(L"LE_UpdateSelfStart");
            ClearProgressTexts();
            SetStatus(L"Checking version...");
            return true;
        case WM_PROC_SELF_NO_NEED:
            SendEvent(L"LE_UpdateSelfNoNeed");
            // The path is relative to the current folder, so the launcher must run from a folder
            // directly below the game's. Without the file the run turns to a full install; with
            // it, a set repair flag comes before the normal update check.
            if (!FileExist("..\\GameInfo.ini")) {
                SendEvent(L"LE_InstallWithMode", L"compression");
                SetMode(MODE_INSTALL);
                StartInstall();
            } else if (m_repairFlag) {
                AskRepair();
            } else {
                StartUpdateCheck();
            }
            return true;
        case WM_PROC_SELF_DONE:
            WriteLog("NM_LAUNCHER_SELF_PATCH_DONE");
            SendEvent(L"LE_UpdateSelfSuccess");
            RestartLauncher();
            return true;
        case WM_PROC_PATCH_START:
            SendEvent(L"LE_GameCheckUpdate");
            SetStatus(L"Checking for updates...");
            return true;
        case WM_PROC_PATCH_UPDATING:
            SetStatus(L"Updating...");
            return true;
        case WM_PROC_PATCH_DOWNLOAD:
            // The mode changes before the download's byte messages arrive, because
            // WM_PROC_PATCH_BYTES sends its progress event only in MODE_PATCH.
            SetMode(MODE_PATCH);
            SendEvent(L"LE_StartGamePatch");
            SetStatus(L"Downloading update file...");
            return true;
        case WM_PROC_PATCH_TOTAL:
            // Sizes travel as text and are held as doubles, which keep whole byte counts exact up
            // to 2 to the power of 53. Unreadable text gives 0, and Percent then stays at 0.
            m_patchTotal = MessageNumber(static_cast<uintptr_t>(lParam));
            ShowProgress(0);
            SetLabel(kLabelProgressCaption, L"Progress: ");
            SetLabel(kLabelProgressValue, FormatText("%.2f%%", 0.0));
            return true;
        case WM_PROC_PATCH_BYTES: {
            m_patchDone = MessageNumber(static_cast<uintptr_t>(lParam));
            // 25 bytes done of 200 give 12.5 and the label "12.50%".
            const double percent = Percent(m_patchDone, m_patchTotal);
            ShowProgress(percent);
            SetLabel(kLabelProgressCaption, L"Progress: ");
            SetLabel(kLabelProgressValue, FormatText("%.2f%%", percent));
            if (m_mode == MODE_PATCH) {
                ProgressEvent(MODE_PATCH, percent, L"LE_GamePatchDown");
            }
            return true;
        }
        case WM_PROC_PATCH_COUNT:
            m_patchPackageCount = static_cast<int32_t>(lParam);
            SetLabel(kLabelCountCaption, L"Downloading: ");
            // The first package is shown as running until WM_PROC_PATCH_INDEX brings the real
            // index.
            SetLabel(kLabelCountValue, FormatText("%d/%d", 1, m_patchPackageCount));
            return true;
        case WM_PROC_PATCH_INDEX:
            m_patchPackageIndex = static_cast<int32_t>(lParam);
            SetLabel(kLabelCountCaption, L"Downloading: ");
            SetLabel(kLabelCountValue, FormatText("%d/%d", m_patchPackageIndex, m_patchPackageCount));
            return true;
        case WM_PROC_PATCH_ERR_CHECK_GAMEINFO:
            SetStatus(L"Update failed! Game not found!");
            // Leaves the switch instead of returning, so that OnProcedureResult also finds the
            // message in kPatchFailures, sends its event and offers the repair.
            break;
        case WM_PROC_PATCH_NO_NEED:
        case WM_PROC_PATCH_DONE:
            SendEvent(L"LE_GamePatchNoNeed");
            SetStatus(L"Update complete... Starting game...");
            EnterReady();
            return true;
        case WM_PROC_REPAIR_START:
            ClearProgressTexts();
            // The same procedure serves both modes, so the mode picks the event and the status; in
            // other modes only the progress texts are cleared.
            if (m_mode == MODE_RP_INSTALL) {
                SendEvent(L"LE_StartRPInstall");
                SetStatus(L"Downloader is launching... ");
            } else if (m_mode == MODE_REPAIR) {
                // Keeps the user from pressing the start button while the repair is at work on the
                // game's files.
                EnableWindow(m_startButton.GetSafeHwnd(), false);
                SendEvent(L"LE_StartRepire");
                SetStatus(L"Repairing game....");
            }
            return true;
        case WM_PROC_REPAIR_NO_NEED:
            if (const wchar_t* event = EventOf(kRepairNoNeedEvents, m_mode)) {
                SendEvent(event);
            }
            // Nothing had to be repaired, so the run becomes ready at once, while
            // WM_PROC_REPAIR_DONE goes through the update check first.
            EnterReady();
            return true;
        case WM_PROC_REPAIR_DONE:
            WriteLog("NM_LAUNCHER_SELF_PATCH_DONE");
            if (const wchar_t* event = EventOf(kRepairDoneEvents, m_mode)) {
                SendEvent(event);
            }
            StartUpdateCheck();
            return true;
        case WM_PROC_INSTALL_START:
            SendEvent(L"LE_StartCPInstall");
            SetStatus(L"Downloader is launching... ");
            return true;
        case WM_PROC_INSTALL_TOTAL:
            SetStatus(L"Downloading the game package…");
            m_installTotal = MessageNumber(static_cast<uintptr_t>(lParam));
            ShowProgress(0);
            SetLabel(kLabelProgressCaption, L"Progress: ");
            SetLabel(kLabelProgressValue,
                     FormatText("%.2f%%(%sB/%sB)", 0.0, "0",
                                FormatSizeText(static_cast<int64_t>(m_installTotal)).c_str()));
            return true;
        case WM_PROC_INSTALL_COUNT:
            m_installPackageCount = static_cast<int32_t>(lParam);
            SetLabel(kLabelCountCaption, L"Downloading: ");
            SetLabel(kLabelCountValue, FormatText("%d/%d", 1, m_installPackageCount));
            return true;
        case WM_PROC_INSTALL_BYTES: {
            // Holds the bytes finished so far as an absolute figure, not an increment;
            // WM_PROC_FILE_BYTES builds on it.
            m_installFinished = MessageNumber(static_cast<uintptr_t>(lParam));
            const double percent = Percent(m_installFinished, m_installTotal);
            ShowProgress(percent);
            SetLabel(kLabelProgressCaption, L"Progress: ");
            SetLabel(kLabelProgressValue,
                     FormatText("%.2f%%(%sB/%sB)", percent,
                                FormatSizeText(static_cast<int64_t>(m_installFinished)).c_str(),
                                FormatSizeText(static_cast<int64_t>(m_installTotal)).c_str()));
            ProgressEvent(MODE_INSTALL, percent, L"LE_CPDownPage");
            SetLabel(kLabelCountCaption, L"Time:");
            // Without a speed of at least 1, or with nothing left to load, no remaining time can
            // be given and the text is blanked; otherwise it stays as it was. The negated
            // comparison also catches a NaN, which "%lf" can read from a text.
            if (m_downloadSpeed < 1 || !(m_installTotal - m_installFinished > 0)) {
                SetLabel(kLabelCountValue, L"");
            }
            return true;
        }
        case WM_PROC_INSTALL_TIMER:
            // Setting a timer again under the same id restarts its period, so repeated messages
            // must not reach SetTimer.
            if (!m_timerStarted) {
                SetTimer(m_hWnd, kRemainingTimeTimer, kRemainingTimePeriod);
                m_timerStarted = true;
            }
            return true;
        default:
            break;
    }
    return OnProcedureResult(message);
}

// Looks a failure up in the two tables by exact message and then in the self-patch and repair
// ranges. False means the message is no known failure, and OnWndMsg passes that on.
bool CWQLauncherDlg::OnProcedureResult(UINT message) {
    for (const PatchFailure& failure : kPatchFailures) {
        if (failure.message == message) {
            // The event goes out for each listed failure, before any offer of a repair.
            SendEvent(L"LE_GamePatchFail", failure.word);
            if (failure.offersRepair) {
                OnGamePatchFailed();
            }
            return true;
        }
    }
    for (const InstallFailure& failure : kInstallFailures) {
        if (failure.message == message) {
            if (failure.stopsTimer) {
                KillTimer(m_hWnd, kRemainingTimeTimer);
            }
            SendEvent(L"LE_InstallByCPFail", failure.word);
            return true;
        }
    }
    // The range test must come before the subtraction, which turns the message into the index for
    // RepairFailureWord: the first failure of the range gives 0.
    if (message >= WM_PROC_SELF_ERR_DOWN_VERSION && message <= WM_PROC_SELF_ERR_REPLACE_GAMEINFO) {
        SendEvent(L"LE_UpdateSelfFail", RepairFailureWord(message - WM_PROC_SELF_ERR_DOWN_VERSION));
        OnSelfPatchFailed();
        return true;
    }
    if (message >= WM_PROC_REPAIR_ERR_DOWN_VERSION && message <= WM_PROC_REPAIR_ERR_REPLACE_GAMEINFO) {
        if (const wchar_t* event = EventOf(kRepairFailEvents, m_mode)) {
            SendEvent(event, RepairFailureWord(message - WM_PROC_REPAIR_ERR_DOWN_VERSION));
        }
        // Runs whatever the mode, even where kRepairFailEvents has no event to send.
        OnRepairFailed();
        return true;
    }
    return false;
}

// Takes over both texts, which must come from new char[] or be null, and frees them at the end. A
// return added in between would leak them.
void CWQLauncherDlg::OnPageMessage(WPARAM name, LPARAM argument) {
    // Called for any page message, including names that are not handled below.
    PageMessageHandled();
    const char* nameText = reinterpret_cast<const char*>(name);
    const char* argumentText = reinterpret_cast<const char*>(argument);
    if (nameText != nullptr && std::string(nameText) == "gotoUrl") {
        // A null argument becomes an empty address, which Allow refuses because it has no http or
        // https prefix.
        const std::string url = argumentText != nullptr ? argumentText : "";
        // The order matters: a refused address does not reach openUrl. Allow records the open
        // beforehand, so an address that then fails to open still counts toward the limit.
        if (m_services.pageUrlLimit->Allow(url) && !m_services.openUrl(url)) {
            // No process could be made: the launcher goes on without the page's address.
            WriteLog("FILE=%s,LINE=%d ,gotoUrl failed, errorcode =%u", __FILE__, __LINE__,
                     plat::GetLastError());
        }
    }
    // delete[] accepts null, so a missing name or argument needs no test here.
    delete[] nameText;
    delete[] argumentText;
}
