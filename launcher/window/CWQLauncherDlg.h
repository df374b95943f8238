#pragma once
// The launcher's main window: a borderless 1280 × 720 window painted from one background picture,
// with eleven labels, a progress bar, the start, close, minimise and repair buttons, seven link
// buttons, two embedded pages and a notification-area icon. It drives the whole run: it starts the
// self patch when it opens and from then on reacts to the procedures' and the patch engine's
// messages, to page messages and to its buttons (run modes, texts, telemetry, questions).
//
// The window and every member belong to the thread that runs it, except what the game-start
// thread does through window calls (status text, its box, closing the window). The object must
// outlive its window; it waits for a running game-start thread and for the start-up event's thread
// when destroyed, so that no service is called after it has gone.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/pages/WebviewMessage.h"
#include "launcher/window/LauncherServices.h"
#include "platform/base/Sync.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Icons.h"
#include "skin/CProgressCtrlST.h"
#include "skin/CxSkinButton.h"
#include "skin/SkinnedDialog.h"

enum LauncherMode : int {
    MODE_SELF_PATCH = 0,
    MODE_INSTALL = 1,
    MODE_RP_INSTALL = 2,
    MODE_PATCH = 3,
    MODE_REPAIR = 4,
    MODE_READY = 5,
};

// Tray-icon callback message (lParam: the mouse message).
inline constexpr plat::UINT WM_TRAY_NOTIFY = 0x466;
inline constexpr uintptr_t kRemainingTimeTimer = 512521;
inline constexpr uint32_t kRemainingTimePeriod = 1000;

class CWQLauncherDlg : public SkinnedDialog {
public:
    enum ControlId : uint32_t {
        kProgressBar = 1002,
        kCloseButton = 1007,
        kLabelCurrentCaption = 1011,
        kLabelCurrentValue = 1012,
        kLabelNewCaption = 1013,
        kLabelNewValue = 1014,
        kLabelCountCaption = 1015,
        kLabelCountValue = 1016,
        kLabelSpeedCaption = 1017,
        kLabelSpeedValue = 1018,
        kLabelProgressCaption = 1019,
        kLabelProgressValue = 1020,
        kStatusLabel = 1021,
        kStartButton = 1024,
        kMinimizeButton = 400000,
        kFacebookButton = 500001,
        kStoreButton = 500002,
        kYouTubeButton = 500003,
        kRepairButton = 500004,
        kTikTokButton = 500005,
        kXButton = 500006,
        kRedditButton = 500008,
        kDiscordButton = 500009,
    };
    // Commands: the run-time buttons' ids cut to their low 16 bits, and the tray menu's exit item.
    enum Command : uint16_t {
        kCmdMinimize = 6784,
        kCmdFacebook = 41249,
        kCmdStore = 41250,
        kCmdYouTube = 41251,
        kCmdRepair = 41252,
        kCmdTikTok = 41253,
        kCmdX = 41254,
        kCmdReddit = 41256,
        kCmdDiscord = 41257,
        kCmdTrayExit = 32772,
    };
    static constexpr uint32_t kBackgroundBitmap = 130;
    static constexpr uint32_t kFillBitmap = 131;
    static constexpr uint32_t kIconResource = 128;

    // DoModal opens the window and runs it on the calling thread until it closes; Create opens it
    // without a modal run (tests), closing then only hides it.
    explicit CWQLauncherDlg(LauncherServices services);
    ~CWQLauncherDlg() override;

    // For tests and the program's checks.
    LauncherMode Mode() const { return m_mode; }
    int CloseCount() const { return m_closeCount; }
    CProgressCtrlST& Progress() { return m_progress; }
    // Waits for a running game-start thread, serving the calling thread's messages; true when none
    // runs (any more).
    bool WaitForGameStart(uint32_t milliseconds);

    // The remaining-time text of a count of seconds: "%02ld:%02ld:%02ld" of the hours within the
    // day, the minutes and the seconds (whole days are dropped).
    static std::wstring FormatRemainingTime(int64_t seconds);
    // The text after the last backslash, or the whole text.
    static std::wstring FileNameOfPath(const std::wstring& path);

private:
    enum class Procedure { Patch, Repair, Install };

    plat::DialogTemplate GetTemplate() const override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    // Escape never closes the window; every other key takes the usual dialog handling.
    bool PreTranslateMessage(plat::Msg& msg) override { return IsEscapeKey(msg); }

    // Layout, painting and the simple buttons.
    bool OnInitDialog() override;
    void PlaceControls();
    void OpenPages();
    void AddTrayIcon();
    void Paint(plat::DC& dc) override;
    void ColourLabel(plat::DC& dc, plat::HWND label) override;
    bool OnCommand(uint16_t command);
    void OnTrayNotify(plat::LPARAM mouseMessage);
    void OpenLink(uint16_t command);

    // Run modes.
    bool OnWndMsg(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    bool OnProcedureMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    bool OnProcedureResult(plat::UINT message);
    bool OnPatchMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    void OnPageMessage(plat::WPARAM name, plat::LPARAM argument);
    void SetMode(LauncherMode mode);
    void ClearProgressTexts();
    void ReadRepairFlag();
    void StartUpdateCheck();
    void StartRepair();
    void StartInstall();
    void StartProcedure(Procedure procedure);
    void StartPendingProcedure();
    void OnStartRefused(Procedure procedure);
    // The status text (when given), then the question; OK starts a repair in `mode`, any other
    // answer ends the launcher.
    void OfferRepair(const wchar_t* status, const wchar_t* question, LauncherMode mode);
    void AskRepair();
    void OnSelfPatchFailed();
    void OnGamePatchFailed();
    void OnInstallFailed();
    void OnRepairFailed();
    void RestartLauncher();
    void OnBnClickedRepair();
    void OnBnClickedClose();
    void OnTimer(uintptr_t id);
    void EnterReady();
    void ProgressEvent(LauncherMode slot, double percent, const wchar_t* eventName);
    void ShowProgress(double percent);
    void SetLabel(uint32_t id, const std::wstring& text);
    void SetStatus(const std::wstring& text);
    void SendEvent(const wchar_t* eventName, const std::wstring& parameter = L"");
    int AskBox(const std::wstring& text, const std::wstring& title, int mode = 0);
    void CloseWindow();
    void RestorePercentRange();

    // Game start.
    void OnBnClickedStart();
    void StartGame();
    uint32_t StartGameThreadProc();

    LauncherServices m_services;
    plat::HICON m_icon = nullptr;
    CProgressCtrlST m_progress;
    CxSkinButton m_closeButton;
    CxSkinButton m_startButton;
    std::vector<std::unique_ptr<CxSkinButton>> m_runTimeButtons;
    // Made once: every label asks for it each time it paints.
    plat::Font m_labelFont;
    bool m_trayIconAdded = false;

    // Run state.
    bool m_repairFlag = false;
    int32_t m_repairFileCount = 0;
    std::wstring m_newVersion;
    std::wstring m_currentVersion;
    double m_patchTotal = 0;
    double m_patchDone = 0;
    int32_t m_patchPackageCount = 0;
    int32_t m_patchPackageIndex = 0;
    int32_t m_patcherStepCount = 0;
    int32_t m_patcherStep = 0;
    double m_installTotal = 0;
    double m_installFinished = 0;
    double m_installDone = 0;
    int32_t m_installPackageCount = 0;
    int32_t m_unpackCount = 0;
    int32_t m_unpackIndex = 0;
    LauncherMode m_mode = MODE_SELF_PATCH;
    std::array<int32_t, 5> m_lastPercent{};
    int32_t m_downloadSpeed = 0;
    bool m_timerStarted = false;

    // A start made while the previous worker still ran, done when that worker's result arrives.
    bool m_hasPendingStart = false;
    Procedure m_pendingStart = Procedure::Patch;
    int m_closeCount = 0;
    std::atomic<bool> m_gameStarting{false};
    std::shared_ptr<plat::Thread> m_gameThread;
    std::shared_ptr<plat::Thread> m_startEventThread;
};
