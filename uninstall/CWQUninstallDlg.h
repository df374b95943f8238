#pragma once
// The uninstaller's main window: a borderless, mask-shaped 760 × 424 window with three pages
// (confirm, progress, finished), dragged by any point that is not a control. Its uninstall button
// starts the removal worker, whose posted page and progress messages it turns into page changes
// and the bar's progress; a second start while a worker runs is ignored. Its system menu carries
// the About item.
//
// The window and its controls live on the main thread; the worker reaches them only through
// posted messages, and shows its own message box (owned by this window) on its thread.
#include <memory>

#include "platform/base/Sync.h"
#include "platform/ui/Icons.h"
#include "skin/CWQSkinProgressControl.h"
#include "skin/CWQSkinText.h"
#include "skin/CxSkinButton.h"
#include "skin/SkinnedDialog.h"

class CWQUninstallDlg : public SkinnedDialog {
public:
    enum ControlId : uint32_t {
        kUninstallButton = 10003,
        kCloseButton = 10004,  // the close, cancel and goodbye buttons share it
        kMinimizeButton = 10005,
        kQuestionText = 10034,
        kHintText = 10035,
        kFarewellText = 10036,
        kProgressBar = 10056,
    };
    enum Page : uint32_t { kConfirmPage = 0, kProgressPage = 1, kFinishedPage = 2 };
    // The About item of the system menu (system commands 0x10 to 0x1F open the box).
    static constexpr uint32_t kAboutCommand = 0x10;

    CWQUninstallDlg();
    ~CWQUninstallDlg() override;

    // Shows the controls of the page and hides the others'; another value changes nothing.
    void ShowPage(plat::WPARAM page);

    bool IsWorkerRunning() const { return m_workerRunning; }
    // The worker started last (nullptr before the first), for a caller that waits for it.
    std::shared_ptr<plat::Thread> GetWorker() const { return m_worker; }

    // The page controls, for tests and for the screen: the buttons of the confirm and finished pages,
    // the three texts and the bar.
    CxSkinButton* UninstallButton() const { return m_uninstallButton.get(); }
    CxSkinButton* CancelButton() const { return m_cancelButton.get(); }
    CxSkinButton* GoodbyeButton() const { return m_goodbyeButton.get(); }
    CWQSkinText* QuestionText() const { return m_questionText.get(); }
    CWQSkinText* HintText() const { return m_hintText.get(); }
    CWQSkinText* FarewellText() const { return m_farewellText.get(); }
    const CWQSkinProgressControl& ProgressBar() const { return m_progress; }

protected:
    plat::DialogTemplate GetTemplate() const override;
    bool OnInitDialog() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    // Handles the worker's messages and the start request before the normal dispatch.
    void OnWndMsg(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    void CreateControls();
    void CreateProgressBar();
    void AppendAboutItem();
    void StartWorker();
    void OnSysCommand(plat::WPARAM command, plat::LPARAM lParam);
    void OnMinimize();
    void OnCloseButton();
    void OnUninstall();

    plat::HICON m_hIcon;
    std::unique_ptr<CxSkinButton> m_closeButton;
    std::unique_ptr<CxSkinButton> m_minimizeButton;
    std::unique_ptr<CWQSkinText> m_questionText;
    std::unique_ptr<CWQSkinText> m_hintText;
    CWQSkinProgressControl m_progress{CWQSkinProgressControl::kUninstallerSkin};
    std::unique_ptr<CxSkinButton> m_uninstallButton;
    std::unique_ptr<CxSkinButton> m_cancelButton;
    std::unique_ptr<CWQSkinText> m_farewellText;
    std::unique_ptr<CxSkinButton> m_goodbyeButton;
    bool m_workerRunning = false;
    std::shared_ptr<plat::Thread> m_worker;
};
