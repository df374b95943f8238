/*
 * Builds the launcher's window and routes what reaches it. OnInitDialog sets up the icon, controls
 * and pages before it starts the self patch, because a refused start reports its failure through
 * them at once. From then on WindowProc hands each message to the button, tray, timer or run-mode
 * handlers. The tray's exit item and CloseWindow both end in an IDCANCEL command, so one place
 * counts the close and tells the services before the base class acts on it.
 */
#include "launcher/window/CWQLauncherDlg.h"

#include "launcher/window/LauncherLayout.h"
#include "launcher/window/LauncherTexts.h"
#include "platform/base/Resources.h"
#include "platform/base/Text.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TrayIcon.h"
#include "telemetry/BuildSettings.h"

using namespace plat;

namespace {

constexpr uint32_t kTrayIconId = 0;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

constexpr uint32_t kAboutString = 101;
constexpr uint32_t kAboutCommand = 16;
constexpr uint32_t kTrayMenu = 4;
// The size of the picture the window paints when minimised and the tray shows.
constexpr int kIconSize = 32;

Font LabelFont() {
    Font font;
    font.face = L"微软雅黑";
    font.height = 18;
    font.weight = 400;
    return font;
}

// Cut by its picture's white and opened at the screen's top-left corner; the user moves it by
// dragging any point of its own surface.
constexpr SkinnedDialog::Skin kSkin{.background = CWQLauncherDlg::kBackgroundBitmap,
                                    .shaped = true,
                                    .labels = SkinnedDialog::Labels::kPicture,
                                    .draggable = true};

// Turns a position and size into edges: the progress bar's 33, 645, 842, 15 becomes left 33, top
// 645, right 875, bottom 660.
Rect PlaceOf(int x, int y, int width, int height) {
    return Rect{x, y, x + width, y + height};
}

}  // namespace

CWQLauncherDlg::CWQLauncherDlg(LauncherServices services)
    : SkinnedDialog(kSkin, nullptr),
      m_services(std::move(services)),
      m_icon(LoadIcon(kIconResource)),
      m_labelFont(LabelFont()) {}

CWQLauncherDlg::~CWQLauncherDlg() {
    // The game-start thread ends by sending a close command to this window, so it has to finish
    // while the window still exists. The wait serves this thread's messages meanwhile; a plain
    // wait would leave the two threads waiting for each other.
    WaitForGameStart(kInfinite);
    // The start-up event's thread calls the services too, which may go with this object.
    if (m_startEventThread != nullptr) {
        m_startEventThread->Wait();
    }
    // Still true for a window that closing only hid. It is destroyed here, in the destructor's
    // body, because WM_DESTROY must still reach this class's WindowProc, which removes the tray
    // icon and the timer.
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
        DestroyWindow(m_hWnd);
    }
}

DialogTemplate CWQLauncherDlg::GetTemplate() const {
    DialogTemplate dialog;
    dialog.className = "WQLauncherDlg";
    dialog.rect = Rect{0, 0, kWindowWidth, kWindowHeight};
    dialog.style = WS_POPUP | WS_VISIBLE;
    // The labels start with empty rectangles; PlaceControls moves them once the window exists,
    // since the layout table is in window pixels.
    for (const LabelPlace& label : kLabelPlaces) {
        // Only the status label shows longer texts of varying length, so it alone ends in an
        // ellipsis when a text is wider than its 250 pixels.
        const uint32_t ellipsis = label.id == kStatusLabel ? SS_ENDELLIPSIS : 0;
        dialog.controls.push_back(
            DialogControl{kStaticClass, L"", label.id, Rect{}, WS_CHILD | WS_VISIBLE | ellipsis});
    }
    return dialog;
}

LRESULT CWQLauncherDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The window's own commands stop here. IDOK and IDCANCEL are not among them, so they
            // fall through to the closing steps below.
            if (OnCommand(LOWORD(wParam))) {
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
                ++m_closeCount;
                // Told before the base class sees the command, while the window is still there to
                // be used.
                if (m_services.onClosing) {
                    m_services.onClosing();
                }
            }
            return SkinnedDialog::WindowProc(message, wParam, lParam);
        case WM_TRAY_NOTIFY:
            OnTrayNotify(lParam);
            return 0;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_DESTROY:
            // The icon is registered under this window's handle, so it goes while the handle is
            // valid. The flag keeps a failed add from being followed by a delete.
            if (m_trayIconAdded) {
                DeleteTrayIcon(m_hWnd, kTrayIconId);
                m_trayIconAdded = false;
            }
            KillTimer(m_hWnd, kRemainingTimeTimer);
            return SkinnedDialog::WindowProc(message, wParam, lParam);
        default:
            // The result is not used: the base class also gets the messages that the run modes
            // have handled.
            OnWndMsg(message, wParam, lParam);
            return SkinnedDialog::WindowProc(message, wParam, lParam);
    }
}

bool CWQLauncherDlg::OnInitDialog() {
    SkinnedDialog::OnInitDialog();
    // The about item does nothing; it is there as it always was.
    std::wstring about;
    if (LoadString(kAboutString, about) > 0 && !about.empty()) {
        HMENU systemMenu = GetSystemMenu(m_hWnd, false);
        AppendMenu(systemMenu, MF_SEPARATOR, 0);
        AppendMenu(systemMenu, MF_STRING, kAboutCommand, about);
    }
    SendMessage(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    SetWindowText(m_hWnd, L"Launcher");
    AddTrayIcon();
    if (m_services.onOpened) {
        m_services.onOpened(m_hWnd);
    }
    // The thread works on its own copy of the function, so it touches neither this object nor
    // m_services.
    const std::function<void(std::wstring, std::wstring)> sendEvent = m_services.sendEvent;
    // The start-up event goes out from a thread of its own.
    m_startEventThread = Thread::Start([sendEvent] {
        sendEvent(L"LE_LauncherStart", L"");
        return 1u;
    });
    ReadRepairFlag();
    // Creates the progress bar and the buttons, so it must come before the calls on m_progress
    // below and before anything enables the start button.
    PlaceControls();
    OpenPages();

    m_progress.SetFillBitmap(Image::LoadResource(kFillBitmap));
    m_progress.SetRange(100);
    m_progress.SetPos(0);
    m_progress.StepIt();

    ClearProgressTexts();
    SetMode(MODE_SELF_PATCH);
    // The procedures get the window's handle before the first one starts, since their messages are
    // addressed to it.
    m_services.procedures->Init(m_hWnd);
    if (!m_services.procedures->StartSelfPatch()) {
        // With no procedure running, no result message would ever end the self-patch mode, so the
        // failure is handled right here.
        OnSelfPatchFailed();
    }
    return true;
}

void CWQLauncherDlg::AddTrayIcon() {
    TrayIconData tray;
    tray.owner = m_hWnd;
    tray.id = kTrayIconId;
    tray.callbackMessage = WM_TRAY_NOTIFY;
    tray.icon = IconImage(m_icon, kIconSize);
    tray.tip = L"Launcher";
    // Qualified because the member of the same name hides the library's function. The result tells
    // WM_DESTROY whether there is an icon to remove.
    m_trayIconAdded = plat::AddTrayIcon(tray);
}

void CWQLauncherDlg::PlaceControls() {
    for (const LabelPlace& label : kLabelPlaces) {
        MoveWindow(GetDlgItem(m_hWnd, label.id), PlaceOf(label.x, label.y, label.width, label.height), true);
    }
    m_progress.Create(
        m_hWnd, kProgressBar,
        PlaceOf(kProgressPlace.x, kProgressPlace.y, kProgressPlace.width, kProgressPlace.height),
        WS_CHILD | WS_VISIBLE);

    // Creates the button hidden and empty, takes its size from the normal picture, and shows it
    // only once all its pictures are loaded, so it is never seen without its skin.
    const auto skin = [this](CxSkinButton& button, const ButtonPlace& place) {
        button.Create(m_hWnd, place.id, Rect{}, WS_CHILD);
        const Image normal = Image::LoadResource(place.normal);
        MoveWindow(button.GetSafeHwnd(), PlaceOf(place.x, place.y, normal.Width(), normal.Height()), true);
        button.LoadSkinBitmaps(place.normal, place.pressed, place.hover, place.disabled, place.mask);
        ShowWindow(button.GetSafeHwnd(), SW_SHOW);
    };
    skin(m_startButton, kStartButtonPlace);
    // Stays disabled until EnterReady, so the game cannot be started from the button during an
    // update.
    EnableWindow(m_startButton.GetSafeHwnd(), false);
    skin(m_closeButton, kCloseButtonPlace);
    for (const ButtonPlace& place : kRunTimeButtons) {
        // Held by pointer so that a button keeps its address when the vector grows; its window is
        // already tied to the object by then.
        m_runTimeButtons.push_back(std::make_unique<CxSkinButton>());
        skin(*m_runTimeButtons.back(), place);
    }
}

void CWQLauncherDlg::OpenPages() {
    if (!m_services.openPage) {
        return;
    }
    // The base address and the paths are joined as they stand; the paths bring the leading slash.
    const std::wstring base = Utf8ToWide(GetBuildSetting(BuildSetting::ActivityBaseUrl));
    m_services.openPage(kBannerPage, base + Utf8ToWide(kBannerPath), m_hWnd);
    m_services.openPage(kNewsPage, base + Utf8ToWide(kNewsPath), m_hWnd);
}

void CWQLauncherDlg::Paint(DC& dc) {
    if (!IsIconic(m_hWnd)) {
        SkinnedDialog::Paint(dc);
        return;
    }
    const Image icon = IconImage(m_icon, kIconSize);
    if (!icon.IsNull()) {
        const Rect client = GetClientRect(m_hWnd);
        // Centres the icon, with the added 1 rounding an odd gap up: a client width of 35 and an
        // icon of 32 give (35 - 32 + 1) / 2 = 2.
        const int x = (client.Width() - icon.Width() + 1) / 2;
        const int y = (client.Height() - icon.Height() + 1) / 2;
        dc.BitBlt(x, y, icon.Width(), icon.Height(), icon, 0, 0, SRCCOPY);
    }
}

void CWQLauncherDlg::ColourLabel(DC& dc, HWND) {
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkColor(RGB(0, 0, 0));
    dc.SelectFont(m_labelFont);
}

// Ids above 65535 arrive cut to 16 bits, so they are matched by the Command values: 400000 - 6 *
// 65536 = 6784 is minimise. False means the command is not the window's own.
bool CWQLauncherDlg::OnCommand(uint16_t command) {
    switch (command) {
        case kCloseButton:
            OnBnClickedClose();
            return true;
        case kStartButton:
            OnBnClickedStart();
            return true;
        case kCmdMinimize:
            ShowWindow(m_hWnd, SW_MINIMIZE);
            return true;
        case kCmdRepair:
            OnBnClickedRepair();
            return true;
        case kCmdFacebook:
        case kCmdStore:
        case kCmdYouTube:
        case kCmdTikTok:
        case kCmdX:
        case kCmdReddit:
        case kCmdDiscord:
            OpenLink(command);
            return true;
        case kCmdTrayExit:
            // Leaves at once, without the question the close button asks.
            CloseWindow();
            return true;
        default:
            return false;
    }
}

void CWQLauncherDlg::OpenLink(uint16_t command) {
    // Facebook is the starting value, so its command needs no case below; OnCommand passes link
    // commands only.
    BuildSetting setting = BuildSetting::FacebookUrl;
    switch (command) {
        case kCmdStore:
            setting = BuildSetting::StoreUrl;
            break;
        case kCmdYouTube:
            setting = BuildSetting::YouTubeUrl;
            break;
        case kCmdTikTok:
            setting = BuildSetting::TikTokUrl;
            break;
        case kCmdX:
            setting = BuildSetting::XUrl;
            break;
        case kCmdReddit:
            setting = BuildSetting::RedditUrl;
            break;
        case kCmdDiscord:
            setting = BuildSetting::DiscordUrl;
            break;
        default:
            break;
    }
    m_services.openUrl(GetBuildSetting(setting));
}

void CWQLauncherDlg::OnTrayNotify(LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONDOWN) {
        SetWindowExStyle(m_hWnd, GetWindowExStyle(m_hWnd) | WS_EX_TOPMOST);
        // Covers both ways the window can be out of sight: minimised by its button, or hidden by
        // an answer to the close question.
        ShowWindow(m_hWnd, IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW);
    } else if (mouseMessage == WM_RBUTTONDOWN) {
        HMENU menu = LoadMenu(kTrayMenu);
        if (menu == nullptr) {
            return;
        }
        // Its one item sends its command to the window, which ends the launcher.
        TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, GetCursorPos(), m_hWnd);
        // Freed only after the popup has closed; this also frees the submenu that was shown.
        DestroyMenu(menu);
    }
}

// Asks no question; callers that need one ask it first. SendMessage returns only after the
// window's thread has handled the command, so that thread must be serving messages when another
// one calls this.
void CWQLauncherDlg::CloseWindow() {
    // The window library's cancel, from whichever thread asks.
    SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
