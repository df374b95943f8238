/*
 * Runs the installer window, from the choice of a folder to the progress of the install.
 * OnInitDialog builds the controls from the constant tables and starts two start-up threads;
 * button clicks then arrive as WM_COMMAND and are dispatched by command name. The folder label's
 * text holds the user's choice until StartInstall reads it, checks it, fills m_job and starts the
 * worker. The worker reports back through window messages, so the controls are changed on the
 * window's own thread. StopThreads has to finish before the object goes away, because the worker
 * uses m_job inside it.
 */
#include "setup/window/CWQDownloadDlg.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Icons.h"
#include "platform/ui/ShellDialogs.h"
#include "setup/core/CampaignId.h"
#include "setup/core/InstallFolders.h"
#include "setup/core/SpaceText.h"
#include "setup/window/CWQMsgBox.h"
#include "setup/window/LegalLinks.h"
#include "setup/window/LinkCommands.h"
#include "skin/SkinButtons.h"

using namespace plat;

namespace {

constexpr wchar_t kFace[] = L"微软雅黑";
constexpr Rect kBackgroundRect{0, 0, 1280, 720};
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLink = 0x7EFEFC;

// Sized to its page's picture and kept rectangular, at the screen's top-left corner.
constexpr SkinnedDialog::Skin kSkin{.background = CWQDownloadDlg::kChoosePageBitmap,
                                    .labels = SkinnedDialog::Labels::kTransparent,
                                    .draggable = true};

struct ButtonLook {
    uint32_t id;
    int x, y;
    const wchar_t* command;
    uint16_t normal, pressed, hover, disabled, mask;
    bool checkBox;
};
// The order matters: CreateControls stores each button in the m_buttons slot of the same index,
// and CreateStartButton and CreateAgreementLine read entries 2 and 4 by number.
constexpr ButtonLook kButtonLooks[] = {
    {CWQDownloadDlg::kMiniButton, 1155, 35, L"mini", 135, 136, 135, 135, 134, false},
    {CWQDownloadDlg::kCloseButton, 1210, 35, L"close", 132, 133, 132, 132, 131, false},
    {CWQDownloadDlg::kStartButton, 524, 454, L"start", 139, 140, 140, 137, 138, false},
    {CWQDownloadDlg::kSelectDirButton, 735, 653, L"selectDir", 145, 146, 145, 146, 144, false},
    {CWQDownloadDlg::kAgreementCheck, 420, 535, L"check", 142, 143, 142, 143, 141, true},
};

struct LabelLook {
    uint32_t id;
    const wchar_t* text;
    int x, y, width, height;
    COLORREF colour;
    int fontHeight, fontWeight;
    // Makes CreateAgreementLine give the label the command name "url"; the address itself is
    // chosen there by id.
    bool link;
};
constexpr LabelLook kAgreementLabels[] = {
    {CWQDownloadDlg::kAgreeLabel, L"I have read and agree to the", 440, 530, 0, 0, kWhite, 20, 400, false},
    {CWQDownloadDlg::kAgreementLink, L"User Agreement ", 635, 530, 0, 0, kLink, 20, 400, true},
    {CWQDownloadDlg::kAndLabel, L"and", 750, 530, 0, 0, kWhite, 20, 400, false},
    {CWQDownloadDlg::kPrivacyLink, L"Privacy Policy.", 780, 530, 0, 0, kLink, 20, 400, true},
};
// The folder and free-space texts are set once the window knows them.
constexpr LabelLook kPathLabels[] = {
    {CWQDownloadDlg::kPathTitleLabel, L"Installation Path", 305, 625, 0, 0, kWhite, 20, 700, false},
    {CWQDownloadDlg::kRequiredSpaceLabel, L"Required Storage Space:10GB   ", 475, 625, 0, 0, kWhite, 18, 700,
     false},
    {CWQDownloadDlg::kFreeSpaceLabel, CWQDownloadDlg::kFreeSpacePrefix, 720, 625, 300, 22, kWhite, 18, 700,
     false},
    {CWQDownloadDlg::kFolderLabel, L"", 322, 660, 300, 20, 0x000000, 20, 400, false},
    {CWQDownloadDlg::kStatusLabel, L"", 58, 589, 0, 0, 0x31384C, 20, 400, false},
};

// Controls of each page; the minimise and close buttons stay on both.
constexpr uint32_t kChoosePageControls[] = {
    CWQDownloadDlg::kStartButton,    CWQDownloadDlg::kSelectDirButton, CWQDownloadDlg::kAgreementCheck,
    CWQDownloadDlg::kAgreeLabel,     CWQDownloadDlg::kAgreementLink,   CWQDownloadDlg::kAndLabel,
    CWQDownloadDlg::kPrivacyLink,    CWQDownloadDlg::kPathTitleLabel,  CWQDownloadDlg::kRequiredSpaceLabel,
    CWQDownloadDlg::kFreeSpaceLabel, CWQDownloadDlg::kFolderLabel,
};
constexpr uint32_t kInstallPageControls[] = {CWQDownloadDlg::kStatusLabel, CWQDownloadDlg::kProgressBar};

// The check box, 10030, lies outside this range and the link range, so a click on it goes on to
// the base class.
bool IsButtonCommand(uint32_t id) {
    return id >= 10001 && id <= 10021;
}
bool IsLinkCommand(uint32_t id) {
    return id >= 10031 && id <= 10051;
}

// Changes only A to Z, whatever the locale: "selectDir" becomes "selectdir".
std::wstring LowerCase(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) {
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    });
    return text;
}

}  // namespace

CWQDownloadDlg::CWQDownloadDlg() : SkinnedDialog(kSkin, nullptr) {}

// This body runs before any member is destroyed, so the worker, which reaches m_job through
// `this`, never outlives it. After an ordinary run DoModal has already done the waiting.
CWQDownloadDlg::~CWQDownloadDlg() {
    StopThreads();
}

DialogTemplate CWQDownloadDlg::GetTemplate() const {
    DialogTemplate dialog;
    dialog.className = "CWQDownloadDlg";
    dialog.title = L"WQDownloader";
    dialog.rect = kBackgroundRect;
    dialog.style = WS_POPUP | WS_VISIBLE | WS_SYSMENU;
    return dialog;
}

intptr_t CWQDownloadDlg::DoModal() {
    const intptr_t result = SkinnedDialog::DoModal();
    StopThreads();
    return result;
}

void CWQDownloadDlg::StopThreads() {
    // Set before the first wait, or closing the window could last as long as the rest of the
    // install. The two start-up threads are given no such flag and are simply waited for.
    m_job.ending = true;
    for (const std::shared_ptr<Thread>& thread : {m_worker, m_gclidThread, m_startEventThread}) {
        // Empty when OnInitDialog never ran, when no install was started, or after OnInstallFailed
        // has let the worker go.
        if (thread) {
            thread->Wait();
        }
    }
}

LRESULT CWQDownloadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            // A notification that is not a click becomes id 0, which lies in neither range and so
            // reaches the base class.
            const uint32_t id = IsClickCommand(wParam) ? LOWORD(wParam) : 0;
            if (IsButtonCommand(id)) {
                OnButtonCommand(id);
                return 0;
            }
            if (IsLinkCommand(id)) {
                OnLinkCommand(m_hWnd, id);
                return 0;
            }
            break;
        }
        case WM_INSTALL_PROGRESS:
            // Unlike the failure message, this one also goes on to the base class.
            OnInstallProgress(wParam);
            break;
        case WM_INSTALL_FAILED:
            OnInstallFailed();
            return 0;
        default:
            break;
    }
    return SkinnedDialog::WindowProc(message, wParam, lParam);
}

bool CWQDownloadDlg::OnInitDialog() {
    // The title and icon show only on the task bar.
    const HICON icon = LoadIcon(kIcon);
    SendMessage(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SkinnedDialog::OnInitDialog();
    CreateControls();
    CreateAgreementLine();
    CreatePathTexts();
    // Has to follow the three create steps: it shows and hides controls by id, so one made later
    // would miss the switch to page 0.
    ShowPage(0);
    // Neither start-up thread is given anything of the window, so they share no member with it.
    m_gclidThread = Thread::Start([] { return SaveGclidThreadProc(); });
    m_startEventThread = Thread::Start([] { return SendInstallStartThreadProc(); });
    // Needs the label made by CreatePathTexts, and measures the same default folder that the
    // folder label shows.
    ShowFreeSpace(DefaultInstallFolder());
    return true;
}

void CWQDownloadDlg::CreateControls() {
    // Leaves slot 4, the check box, empty; CreateAgreementLine fills it along with the texts
    // beside it.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonLook& look = kButtonLooks[i];
        if (look.id == kStartButton) {
            CreateStartButton();
        } else if (!look.checkBox) {
            m_buttons[i] = CreateSkinButton(m_hWnd, look.id, look.x, look.y, look.command, L"", look.normal,
                                            look.pressed, look.disabled, look.mask, false);
        }
    }
    CreateProgressBar();
}

void CWQDownloadDlg::CreateStartButton() {
    const ButtonLook& look = kButtonLooks[2];
    std::unique_ptr<CxSkinButton> start =
        CreateSkinButton(m_hWnd, look.id, look.x, look.y, look.command, L"", look.normal, look.pressed,
                         look.disabled, look.mask, false);
    // Its hover picture differs from its normal one.
    if (start != nullptr) {
        // CreateSkinButton takes no hover picture, so the whole set is given again, now with hover
        // 140 beside normal 139.
        SetupSkinButton(*start, look.normal, look.pressed, look.hover, look.disabled, look.mask, look.x,
                        look.y);
    }
    // A failed creation leaves the slot null, which ButtonById passes over.
    m_buttons[2] = std::move(start);
}

void CWQDownloadDlg::CreateProgressBar() {
    // Made with an empty rectangle, because the size is taken from the skin once LoadSkin has run.
    if (!m_progress.Create(m_hWnd, kProgressBar, Rect{}, WS_CHILD | WS_VISIBLE | PBS_SMOOTH)) {
        return;
    }
    m_progress.LoadSkin();
    m_progress.SetRange(100);
    m_progress.SetPos(0);
    const Size shape = m_progress.ShapeSize();
    // The window is 5 pixels taller than the shape: a shape 40 high runs from 633 to 678.
    MoveWindow(m_progress.GetSafeHwnd(), Rect{58, 633, 58 + shape.cx, 633 + shape.cy + 5}, true);
    ShowWindow(m_progress.GetSafeHwnd(), SW_HIDE);
}

void CWQDownloadDlg::CreateAgreementLine() {
    const ButtonLook& look = kButtonLooks[4];
    m_buttons[4] = CreateSkinButton(m_hWnd, look.id, look.x, look.y, look.command, L"", look.normal,
                                    look.pressed, look.disabled, look.mask, true);
    if (m_buttons[4] != nullptr) {
        // The box starts ticked, so start works at once unless the user clears it.
        SendMessage(m_buttons[4]->GetSafeHwnd(), BM_SETCHECK, BST_CHECKED, 0);
    }
    size_t slot = 0;
    for (const LabelLook& look : kAgreementLabels) {
        // Only the two links get an address; the plain texts between them get an empty one.
        const std::wstring url = look.id == kAgreementLink ? AgreementPageUrl()
                                 : look.id == kPrivacyLink ? PrivacyPageUrl()
                                                           : L"";
        m_labels[slot++] =
            CreateSkinText(m_hWnd, look.id, look.text, look.x, look.y, look.width, look.height, look.colour,
                           look.fontHeight, look.fontWeight, kFace, look.link ? L"url" : L"", url);
    }
}

void CWQDownloadDlg::CreatePathTexts() {
    // The agreement texts hold slots 0 to 3, so the five path texts fill 4 to 8 and the array of
    // nine is full. One more label in either table needs a larger m_labels.
    size_t slot = std::size(kAgreementLabels);
    for (const LabelLook& look : kPathLabels) {
        const std::wstring text = look.id == kFolderLabel ? DefaultInstallFolder() : std::wstring(look.text);
        m_labels[slot++] = CreateSkinText(m_hWnd, look.id, text, look.x, look.y, look.width, look.height,
                                          look.colour, look.fontHeight, look.fontWeight, kFace, L"", L"");
    }
}

// When the space cannot be read, GetDriveFreeSpace gives an empty text and only the prefix is
// shown.
void CWQDownloadDlg::ShowFreeSpace(const std::wstring& folder) {
    if (CWQSkinText* label = LabelById(kFreeSpaceLabel)) {
        label->SetText(kFreeSpacePrefix + GetDriveFreeSpace(folder));
        label->RedrawInParent();
    }
}

// Compares the control id of the live window, so a button that was not created or has no window is
// skipped. The result may be null, and m_buttons keeps ownership of it.
CxSkinButton* CWQDownloadDlg::ButtonById(uint32_t id) {
    for (const std::unique_ptr<CxSkinButton>& button : m_buttons) {
        if (button != nullptr && button->GetSafeHwnd() != nullptr &&
            GetDlgCtrlID(button->GetSafeHwnd()) == id) {
            return button.get();
        }
    }
    return nullptr;
}

// Goes from the window handle back to the label object. Callers test for null, since the label may
// not have been created.
CWQSkinText* CWQDownloadDlg::LabelById(uint32_t id) {
    return CWQSkinText::FromHandle(GetDlgItem(m_hWnd, id));
}

void CWQDownloadDlg::ShowPage(int page) {
    // Any page but 0 counts as the install page below, while m_page keeps the number as given.
    m_page = page;
    const int chooseShow = page == 0 ? SW_SHOW : SW_HIDE;
    const int installShow = page == 0 ? SW_HIDE : SW_SHOW;
    for (uint32_t id : kChoosePageControls) {
        ShowWindow(GetDlgItem(m_hWnd, id), chooseShow);
    }
    for (uint32_t id : kInstallPageControls) {
        ShowWindow(GetDlgItem(m_hWnd, id), installShow);
    }
    SetBackground(page == 0 ? kChoosePageBitmap : kInstallPageBitmap);
}

void CWQDownloadDlg::OnInstallProgress(WPARAM percentage) {
    // WPARAM is unsigned; the step through intptr_t brings a negative number back, so -1 is
    // clamped to the lower end of the bar and not to the upper one.
    const auto asked = static_cast<int64_t>(static_cast<intptr_t>(percentage));
    m_progress.SetPos(
        static_cast<int32_t>(std::clamp<int64_t>(asked, m_progress.GetLower(), m_progress.GetUpper())));
}

void CWQDownloadDlg::SelectInstallDir() {
    std::wstring chosen;
    if (!BrowseForFolder(m_hWnd, chosen) || chosen.empty()) {
        return;
    }
    // A folder the installer may not use counts as no choice at all.
    const std::wstring folder = InstallFolderFor(chosen);
    // Returning before the label is touched keeps the earlier folder and its free space on show,
    // and that folder is what StartInstall will read.
    if (!InstallFolderProblem(folder).empty()) {
        return;
    }
    if (CWQSkinText* label = LabelById(kFolderLabel)) {
        label->SetText(folder);
        label->RedrawInParent();
    }
    ShowFreeSpace(folder);
    InvalidateRect(m_hWnd, nullptr);
}

// Goes ahead only with the agreement ticked, no worker held and a usable folder. Each refusal
// returns before the page or m_job is changed.
void CWQDownloadDlg::StartInstall() {
    CxSkinButton* check = ButtonById(kAgreementCheck);
    // A missing check box counts as not agreed, so start is then refused every time.
    const bool agreed =
        check != nullptr && SendMessage(check->GetSafeHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (!agreed) {
        // OK only ticks the box; the user has to press start again to begin the install.
        if (CWQMsgBox::Show(L"", m_hWnd) == IDOK && check != nullptr) {
            SendMessage(check->GetSafeHwnd(), BM_SETCHECK, BST_CHECKED, 0);
        }
        return;
    }
    // m_worker stays set from the start of an install until OnInstallFailed resets it, so a second
    // start is possible only after a failure.
    if (m_worker) {
        return;  // one install at a time
    }
    const CWQSkinText* folder = LabelById(kFolderLabel);
    const std::wstring installFolder = folder != nullptr ? folder->GetText() : DefaultInstallFolder();
    // The folder is judged and resolved once, here; the worker installs into the resolved one.
    const InstallFolderCheck judged = CheckInstallFolder(installFolder);
    if (!judged.problem.empty()) {
        CWQMsgBox::ShowNotice(judged.problem, m_hWnd);
        return;
    }
    ShowPage(1);
    // A retry would otherwise open with the bar where the failed run left it.
    m_progress.SetPos(0);
    // The job is filled before the thread starts, because the worker reads it from its own thread.
    m_job.installFolder = judged.folder;
    m_job.window = m_hWnd;
    m_worker = Thread::Start([this] { return InstallThreadProc(m_job); });
}

// The worker has stopped at a failure: the user reads what happened, then may retry or choose
// another folder.
void CWQDownloadDlg::OnInstallFailed() {
    if (m_worker) {
        // Once the worker has ended, m_job.failure can be read without a lock. Letting go of the
        // pointer is what allows StartInstall to run again.
        m_worker->Wait();
        m_worker.reset();
    }
    // The notice is modal, so the choose page comes back only after the user has closed it.
    CWQMsgBox::ShowNotice(m_job.failure.reason, m_hWnd, m_job.failure.file);
    ShowPage(0);
}

void CWQDownloadDlg::OnButtonCommand(uint32_t id) {
    CxSkinButton* button = ButtonById(id);
    if (button == nullptr) {
        return;
    }
    // The name decides what happens, not the id; in lower case, the table's "selectDir" matches
    // the text compared below.
    const std::wstring command = LowerCase(button->GetCommandName());
    if (command == L"mini") {
        ShowWindow(m_hWnd, SW_MINIMIZE);
    } else if (command == L"close") {
        // Ends the modal loop; DoModal then tells a running worker to stop and waits for it.
        EndDialog(m_hWnd, IDCANCEL);
    } else if (command == L"task") {
        ShowWindow(m_hWnd, SW_HIDE);
    } else if (command == L"selectdir") {
        SelectInstallDir();
    } else if (command == L"start") {
        StartInstall();
    } else if (command == L"url") {
        OpenUrlText(button->GetUrl());
    }
}
