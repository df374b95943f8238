#pragma once
// The installer's window: borderless, 1280 × 720 at the top-left of the screen, dragged from any
// free point. Page 0 chooses the install folder (always the game folder inside the chosen one),
// shows the required and free space and carries the agreement check box with its two links;
// page 1 shows the extraction progress. Start with the agreement ticked switches to page 1 and
// starts the install worker, which ends the window after a successful install; start without it
// shows the agreement box, whose OK ticks the box.
//
// The window and its controls live on the thread that runs DoModal. The worker reaches the window
// only through WM_INSTALL_PROGRESS and its end request; when the window ends first (close, Escape,
// the system close), DoModal tells the worker to stop and waits for it, so nothing of the final
// steps happens after the user closed the installer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Sync.h"
#include "setup/core/InstallWorker.h"
#include "skin/CWQSkinProgressControl.h"
#include "skin/CWQSkinText.h"
#include "skin/CxSkinButton.h"
#include "skin/SkinnedDialog.h"

class CWQDownloadDlg : public SkinnedDialog {
public:
    enum ControlId : uint32_t {
        kMiniButton = 10001,
        kCloseButton = 10002,
        kStartButton = 10003,
        kSelectDirButton = 10004,
        kAgreementCheck = 10030,
        kAgreeLabel = 10032,
        kAgreementLink = 10033,
        kAndLabel = 10034,
        kPrivacyLink = 10035,
        kPathTitleLabel = 10051,
        kRequiredSpaceLabel = 10052,
        kFreeSpaceLabel = 10053,
        kFolderLabel = 10054,
        kStatusLabel = 10055,
        kProgressBar = 10056,
    };
    static constexpr uint16_t kIcon = 128;
    static constexpr uint16_t kChoosePageBitmap = 160;
    static constexpr uint16_t kInstallPageBitmap = 161;
    static constexpr const wchar_t* kFreeSpacePrefix = L"Remaining Storage Space: ";

    CWQDownloadDlg();
    ~CWQDownloadDlg();
    CWQDownloadDlg(const CWQDownloadDlg&) = delete;
    CWQDownloadDlg& operator=(const CWQDownloadDlg&) = delete;

    // Runs the window modally until it ends; then stops and waits for the worker and the start-up
    // threads. The dialog's result (IDCANCEL), or -1 when it could not be made.
    intptr_t DoModal() override;

    int CurrentPage() const { return m_page; }
    // The job the worker runs; tests may point its resource lookup at a payload of their own
    // before start is pressed.
    InstallJob& Job() { return m_job; }
    CWQSkinProgressControl& ProgressBar() { return m_progress; }

    void ShowPage(int page);
    void SelectInstallDir();
    void StartInstall();
    void OnButtonCommand(uint32_t id);

private:
    plat::DialogTemplate GetTemplate() const override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    bool OnInitDialog() override;
    void CreateControls();
    void CreateStartButton();
    void CreateProgressBar();
    void CreateAgreementLine();
    void CreatePathTexts();
    void ShowFreeSpace(const std::wstring& folder);
    void OnInstallProgress(plat::WPARAM percentage);
    void OnInstallFailed();
    CxSkinButton* ButtonById(uint32_t id);
    CWQSkinText* LabelById(uint32_t id);
    void StopThreads();

    int m_page = 0;
    std::array<std::unique_ptr<CxSkinButton>, 5> m_buttons;
    std::array<std::unique_ptr<CWQSkinText>, 9> m_labels;
    CWQSkinProgressControl m_progress{CWQSkinProgressControl::kInstallerSkin};
    InstallJob m_job;
    std::shared_ptr<plat::Thread> m_worker;
    std::shared_ptr<plat::Thread> m_gclidThread;
    std::shared_ptr<plat::Thread> m_startEventThread;
};
