/*
 * Runs the uninstaller's main window and turns messages into page changes. A click on the
 * uninstall button posts WM_UNINSTALL_START, which OnWndMsg answers by starting a thread on
 * UninstallThreadProc; the page and progress messages which that thread posts come back through
 * OnWndMsg too. m_workerRunning is set by StartWorker and cleared by the confirm or finished page,
 * both on the window's thread, so it needs no lock.
 */
#include "uninstall/CWQUninstallDlg.h"

#include <algorithm>
#include <climits>

#include "platform/ui/Menus.h"
#include "skin/SkinButtons.h"
#include "uninstall/CAboutDlg.h"
#include "uninstall/CWQMsgDlg.h"
#include "uninstall/RunUninstall.h"
#include "uninstall/UninstallLook.h"
#include "uninstall/UninstallStrings.h"

using namespace plat;

namespace {
constexpr SkinnedDialog::Skin kSkin{.background = 129,
                                    .mask = 130,
                                    .shaped = true,
                                    .labels = SkinnedDialog::Labels::kTransparent,
                                    .draggable = true,
                                    .placement = SkinnedDialog::Placement::kOnWorkArea};

// A count from the worker as the bar takes it; a count beyond the bar's range is full.
int32_t BarValue(uintptr_t count) {
    // The limit is applied before the cast: 3,000,000,000 becomes 2,147,483,647, where a plain
    // cast would give a negative number.
    return static_cast<int32_t>(std::min<uintptr_t>(count, INT32_MAX));
}

void Show(HWND window, bool shown) {
    ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
}

constexpr COLORREF kTextColour = RGB(255, 255, 255);
constexpr int32_t kBold = 700;
}  // namespace

CWQUninstallDlg::CWQUninstallDlg() : SkinnedDialog(kSkin, nullptr), m_hIcon(LoadIcon(kProgramIconId)) {}

CWQUninstallDlg::~CWQUninstallDlg() = default;

DialogTemplate CWQUninstallDlg::GetTemplate() const {
    DialogTemplate dialog;
    dialog.className = "CWQUninstallDlg";
    dialog.rect = Rect{0, 0, 760, 424};
    dialog.style = WS_POPUP | WS_VISIBLE | WS_SYSMENU;
    return dialog;
}

bool CWQUninstallDlg::OnInitDialog() {
    // WS_EX_APPWINDOW gives the borderless popup its taskbar button; the OR keeps the extended
    // styles already set.
    SetWindowExStyle(m_hWnd, GetWindowExStyle(m_hWnd) | WS_EX_APPWINDOW);
    SkinnedDialog::OnInitDialog();
    AppendAboutItem();
    SendMessage(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    CreateControls();
    // ShowPage dereferences the page controls, so it can run only after CreateControls has made
    // them all.
    ShowPage(kConfirmPage);
    return true;
}

void CWQUninstallDlg::AppendAboutItem() {
    const std::wstring about = LoadUninstallString(IDS_ABOUTBOX);
    // With false, GetSystemMenu returns this window's own menu to be changed; true would reset it
    // to the default.
    HMENU menu = (GetWindowStyle(m_hWnd) & WS_SYSMENU) != 0 ? GetSystemMenu(m_hWnd, false) : nullptr;
    // Without a text neither entry is added, so no separator is left dangling at the end of the
    // menu.
    if (menu != nullptr && !about.empty()) {
        AppendMenu(menu, MF_SEPARATOR, 0);
        AppendMenu(menu, MF_STRING, kAboutCommand, about);
    }
}

void CWQUninstallDlg::CreateControls() {
    m_closeButton = CreateSkinButton(m_hWnd, kCloseButton, 725, 18, L"", L"", 147, 147, 147, 146, false);
    m_minimizeButton =
        CreateSkinButton(m_hWnd, kMinimizeButton, 677, 24, L"", L"", 149, 149, 149, 148, false);
    m_questionText =
        CreateSkinText(m_hWnd, kQuestionText, L"Are you sure you want to uninstall the Quillon Launcher?", 44,
                       130, 800, 45, kTextColour, 30, kBold, kUninstallFace, L"", L"");
    m_hintText = CreateSkinText(m_hWnd, kHintText, L"There’s still plenty of great content waiting for you.",
                                44, 170, 500, 30, kTextColour, 22, kBold, kUninstallFace, L"", L"");
    CreateProgressBar();
    m_uninstallButton =
        CreateSkinButton(m_hWnd, kUninstallButton, 570, 336, L"", L"", 140, 140, 140, 139, true);
    m_cancelButton = CreateSkinButton(m_hWnd, kCloseButton, 380, 336, L"", L"", 138, 138, 138, 137, true);
    m_farewellText = CreateSkinText(m_hWnd, kFarewellText, L"We look forward to seeing you again soon!", 35,
                                    350, 480, 30, kTextColour, 22, kBold, kUninstallFace, L"", L"");
    Show(m_farewellText->GetSafeHwnd(), false);
    // It lies at the same point as the uninstall button, so the two must never be visible
    // together; ShowPage shows them on different pages.
    m_goodbyeButton = CreateSkinButton(m_hWnd, kCloseButton, 570, 336, L"", L"", 145, 145, 145, 144, true);
    Show(m_goodbyeButton->GetSafeHwnd(), false);
}

void CWQUninstallDlg::CreateProgressBar() {
    // Created with an empty rectangle, because the size is known only from the skin loaded next.
    // MoveWindow then takes edges, not a size: a 700 × 10 shape gives Rect{30, 380, 730, 395}.
    m_progress.Create(m_hWnd, kProgressBar, Rect{}, WS_CHILD | WS_VISIBLE | PBS_SMOOTH);
    m_progress.LoadSkin();
    m_progress.SetRange(100);
    m_progress.SetPos(0);
    const Size shape = m_progress.ShapeSize();
    MoveWindow(m_progress.GetSafeHwnd(), Rect{30, 380, 30 + shape.cx, 380 + shape.cy + 5}, true);
    Show(m_progress.GetSafeHwnd(), false);
}

void CWQUninstallDlg::ShowPage(WPARAM page) {
    // WPARAM is unsigned, so this one comparison also turns away a negative number, which arrives
    // as a huge one.
    if (page > kFinishedPage) {
        return;
    }
    const bool confirm = page == kConfirmPage;
    const bool finished = page == kFinishedPage;
    Show(m_cancelButton->GetSafeHwnd(), confirm);
    Show(m_uninstallButton->GetSafeHwnd(), confirm);
    Show(m_questionText->GetSafeHwnd(), confirm);
    Show(m_hintText->GetSafeHwnd(), confirm);
    Show(m_goodbyeButton->GetSafeHwnd(), finished);
    Show(m_farewellText->GetSafeHwnd(), finished);
    Show(m_progress.GetSafeHwnd(), page == kProgressPage);
}

LRESULT CWQUninstallDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Runs before the switch and swallows nothing: the worker's messages still go on to the base
    // class below.
    OnWndMsg(message, wParam, lParam);
    switch (message) {
        case WM_SYSCOMMAND:
            OnSysCommand(wParam, lParam);
            // OnSysCommand has already forwarded what it did not handle, so going on to the base
            // class here would run the command twice.
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kMinimizeButton:
                    OnMinimize();
                    return 0;
                case kCloseButton:
                    OnCloseButton();
                    return 0;
                case kUninstallButton:
                    OnUninstall();
                    return 0;
            }
            break;
    }
    return SkinnedDialog::WindowProc(message, wParam, lParam);
}

void CWQUninstallDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_UNINSTALL_PAGE:
            ShowPage(wParam);
            // The worker posts one of these two pages as its last act, after RunUninstall has
            // returned. The progress page is posted at its start and must leave the flag set.
            if (wParam == kConfirmPage || wParam == kFinishedPage) {
                m_workerRunning = false;
            }
            break;
        case WM_UNINSTALL_START:
            // Tested when the message is handled, not at the click: of two quick clicks, the
            // second start finds the flag set by the first.
            if (!m_workerRunning) {
                StartWorker();
            }
            break;
        case WM_UNINSTALL_PROGRESS:
            // The range goes first, so that the position belongs to the new range. For 250 files
            // the pairs run from 0 of 250 to 250 of 250, and then 100 of 100 leaves the bar full.
            m_progress.SetRange(BarValue(static_cast<uintptr_t>(lParam)));
            m_progress.SetPos(BarValue(wParam));
            break;
    }
}

void CWQUninstallDlg::StartWorker() {
    const HWND window = m_hWnd;
    // The thread gets a copy of the window handle and not `this`, so it cannot reach the dialog's
    // members.
    m_worker = Thread::Start([window] { return UninstallThreadProc(window, CWQMsgDlg::ShowMessage); });
    // When no thread could be started the flag stays false, and a later click may try again.
    m_workerRunning = m_worker != nullptr;
}

void CWQUninstallDlg::OnSysCommand(WPARAM command, LPARAM lParam) {
    // Windows uses the low four bits of a system command itself, so they are masked off before the
    // comparison: 0x13 counts as 0x10.
    if ((command & 0xFFF0) == kAboutCommand) {
        CAboutDlg about(m_hWnd);
        about.DoModal();
        return;
    }
    // Names the base class explicitly; this class's own WindowProc would call OnSysCommand again
    // without end.
    SkinnedDialog::WindowProc(WM_SYSCOMMAND, command, lParam);
}

void CWQUninstallDlg::OnMinimize() {
    ShowWindow(m_hWnd, SW_SHOWMINIMIZED);
}

void CWQUninstallDlg::OnCloseButton() {
    // Does not wait for a running worker: DoModal returns, and CWQUninstallApp::InitInstance then
    // asks IsWorkerRunning and ends the process if it is.
    EndDialog(m_hWnd, IDCANCEL);
}

void CWQUninstallDlg::OnUninstall() {
    PostMessage(m_hWnd, WM_UNINSTALL_START, 1, 1);
}
