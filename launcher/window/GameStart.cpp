// The start button: the runtime check, then the game started from a thread of its own, which
// ends the launcher whether the game started or not.
#include "engine/core/Log.h"
#include "launcher/messagebox/WQMsgBox.h"
#include "launcher/window/CWQLauncherDlg.h"
#include "launcher/window/GameRuntime.h"
#include "launcher/window/LauncherTexts.h"
#include "platform/base/Files.h"
#include "platform/base/Text.h"

using namespace plat;

namespace {

constexpr const char* kGameProgram = "..\\client\\Velmora.exe";
constexpr const wchar_t* kStartFailed = L"Failed to start the game! Try again later!";
constexpr const wchar_t* kRuntimeQuestion =
    L"We've detected that your computer lacks the required Microsoft Visual C++ components required to "
    L"run the game. Please click to confirm and install the required components to proceed!";

}  // namespace

void CWQLauncherDlg::OnBnClickedStart() {
    // One game start at a time: it ends the launcher, so a second press has nothing left to do.
    if (m_gameStarting.exchange(true)) {
        return;
    }
    StartGame();
}

void CWQLauncherDlg::StartGame() {
    if (!IsVcRuntimeInstalled() && ReadTempCacheFlag(kVcSection, kVcDeclinedKey) != 1) {
        WriteLog("%s", Utf8ToCp936("状态333").c_str());
        if (AskBox(kRuntimeQuestion, L"Attention") == 1) {
            RunVcRedist();
        } else {
            WriteTempCacheFlag(kVcSection, kVcDeclinedKey, 1);
        }
    }
    m_gameThread = Thread::Start([this] { return StartGameThreadProc(); });
    if (m_gameThread == nullptr) {
        WriteLog("FILE=%s,LINE=%d ,the game-start thread could not be made", __FILE__, __LINE__);
        m_gameStarting = false;
    }
}

uint32_t CWQLauncherDlg::StartGameThreadProc() {
    std::string commandLine = kGameProgram;
    const std::string folder = FolderOf(kGameProgram);
    if (WantsD3D12()) {
        commandLine += " -force-d3d12";
    }
    if (!m_services.argumentText.empty()) {
        commandLine += " " + WideToUtf8(m_services.argumentText);
    }
    WriteLog("start game patch= %s ,cmdline =%s", folder.c_str(), commandLine.c_str());
    uint32_t error = 0;
    if (m_services.startProcess(commandLine, folder, &error)) {
        SendEvent(L"LE_GameStartSuccess");
        CloseWindow();
        return 0;
    }
    WriteLog("FILE=%s,LINE=%d ,start game failed, errorcode =%u", __FILE__, __LINE__, error);
    SendEvent(L"LE_GameStartError", FormatText("%d", static_cast<int>(error)));
    SetStatus(kStartFailed);
    ShowMsgBox(kStartFailed, L"Attention", m_hWnd);
    CloseWindow();
    return 1;
}

bool CWQLauncherDlg::WaitForGameStart(uint32_t milliseconds) {
    if (m_gameThread == nullptr) {
        return true;
    }
    // The thread closes the window through this thread's messages: keep serving them.
    Waitable* objects[] = {m_gameThread.get()};
    return WaitPumping(objects, 1, milliseconds) == kWaitObject0;
}
