#include "setup/window/CWQMsgBox.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Region.h"
#include "setup/controls/SkinButtons.h"
#include "setup/window/DialogSupport.h"
#include "setup/window/LegalLinks.h"
#include "setup/window/SharedHandlers.h"
#include "setup/window/ShortenedPath.h"

using namespace plat;

namespace {

constexpr wchar_t kFace[] = L"微软雅黑";
constexpr int kButtonRow = 180;
constexpr Rect kDefaultRect{0, 0, 509, 264};
// A notice stands between the title and the divider drawn across the box (its middle ornament
// reaches up to 160 pixels): four lines, for the reason and a path.
constexpr int kNoticeTop = 84;
constexpr int kNoticeHeight = 76;

bool IsLinkCommand(uint32_t id) {
    return id >= 10101 && id <= 10121;
}

}  // namespace

intptr_t CWQMsgBox::Show(const std::wstring& message, HWND owner) {
    CWQMsgBox box(message, owner);
    return box.DoModal();
}

intptr_t CWQMsgBox::ShowNotice(const std::wstring& text, HWND owner, const std::wstring& path) {
    CWQMsgBox box(L"Attention", owner, text, path);
    return box.DoModal();
}

CWQMsgBox::CWQMsgBox(const std::wstring& message, HWND owner, const std::wstring& notice,
                     const std::wstring& path)
    : DialogWindow(owner),
      m_message(message),
      m_notice(notice),
      m_path(path),
      m_background(Image::LoadResource(kBackgroundBitmap)) {}

DialogTemplate CWQMsgBox::GetTemplate() const {
    DialogTemplate dialog;
    dialog.className = "CWQMsgBox";
    dialog.rect = kDefaultRect;
    dialog.style = WS_POPUP | WS_SYSMENU;
    return dialog;
}

bool CWQMsgBox::PreTranslateMessage(Msg& msg) {
    // Escape never closes the box.
    return IsEscapeKey(msg);
}

LRESULT CWQMsgBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            return OnNcHitTest(m_hWnd);
        case WM_CTLCOLORSTATIC:
            return OnCtlColor(m_hWnd);
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintBackground(m_hWnd, m_background);
            return 0;
        case WM_COMMAND: {
            const uint32_t id = IsClickCommand(wParam) ? LOWORD(wParam) : 0;
            if (id == kOkButton) {
                EndDialog(m_hWnd, IDOK);
                return 0;
            }
            if (id == kCancelButton) {
                EndDialog(m_hWnd, IDCANCEL);
                return 0;
            }
            if (IsLinkCommand(id)) {
                OnLinkCommand(m_hWnd, id);
                return 0;
            }
            return DefDialogProc(m_hWnd, message, wParam, lParam);
        }
        default:
            return DefDialogProc(m_hWnd, message, wParam, lParam);
    }
}

bool CWQMsgBox::OnInitDialog() {
    CreateWindowRgn();
    CenterWindow();
    CreateTexts();
    CreateButtons();
    return true;
}

void CWQMsgBox::CreateWindowRgn() {
    const int width = m_background.IsNull() ? kDefaultRect.Width() : m_background.Width();
    const int height = m_background.IsNull() ? kDefaultRect.Height() : m_background.Height();
    MoveWindow(m_hWnd, Rect{0, 0, width, height}, true);
    if (m_background.IsNull()) {
        return;
    }
    const Region shape = Region::FromMask(m_background);
    SetWindowRegion(m_hWnd, &shape, true);
}

void CWQMsgBox::CenterWindow() {
    const HWND owner = GetOwner();
    const bool onOwner = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);
    const Rect area = onOwner ? GetWindowRect(owner) : GetWorkArea();
    const Rect own = GetWindowRect(m_hWnd);
    const Point centre{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    const Point topLeft{centre.x - own.Width() / 2, centre.y - own.Height() / 2};
    MoveWindow(m_hWnd, Rect{topLeft.x, topLeft.y, topLeft.x + own.Width(), topLeft.y + own.Height()}, true);
}

void CWQMsgBox::CreateTexts() {
    m_labels[0] =
        CreateSkinText(m_hWnd, kMessageLabel, L"", 114, 35, 290, 46, 0x31384C, 40, 700, kFace, L"", L"");
    if (m_labels[0] != nullptr) {
        if (!m_message.empty()) {
            m_labels[0]->SetText(m_message);
        }
        m_labels[0]->SetHCenter();
    }
    if (!m_notice.empty()) {
        // A notice is no agreement: its text takes the agreement line's place.
        m_noticeLabel = CreateSkinText(m_hWnd, kNoticeLabel, m_notice, 40, kNoticeTop, 429, kNoticeHeight,
                                       0x31384C, 20, 400, kFace, L"", L"");
        if (m_noticeLabel != nullptr && !m_path.empty()) {
            // The reason stays whole; the path gives way in its middle.
            CWQSkinText& label = *m_noticeLabel;
            const std::wstring lead = m_notice + L"\n";
            label.SetText(lead + LongestFittingForm(m_path, [&label, &lead](const std::wstring& path) {
                              return label.FitsText(lead + path);
                          }));
        }
        return;
    }
    m_labels[1] = CreateSkinText(m_hWnd, kAgreeLabel, L"I have read and agree to the", 40, 90, 0, 0, 0xDC00FF,
                                 25, 400, kFace, L"", L"");
    m_labels[2] = CreateSkinText(m_hWnd, kAgreementLink, L"User Agreement ", 310, 90, 0, 0, 0x737373, 25, 400,
                                 kFace, L"url", AgreementPageUrl());
    m_labels[3] =
        CreateSkinText(m_hWnd, kAndLabel, L"and", 40, 120, 0, 0, 0xDC00FF, 25, 400, kFace, L"", L"");
    m_labels[4] = CreateSkinText(m_hWnd, kPrivacyLink, L"Privacy Policy.", 80, 120, 0, 0, 0x737373, 25, 400,
                                 kFace, L"url", PrivacyPageUrl());
}

std::unique_ptr<CxSkinButton> CWQMsgBox::CreateButton(uint32_t id, int x, const std::wstring& command,
                                                      uint16_t normal, uint16_t pressed, uint16_t disabled,
                                                      uint16_t mask) {
    return CreateSkinButton(m_hWnd, id, x, kButtonRow, command, L"", normal, pressed, disabled, mask, false);
}

void CWQMsgBox::CreateButtons() {
    m_ok = CreateButton(kOkButton, 95, L"onOK", 152, 153, 153, 151);
    m_cancel = CreateButton(kCancelButton, 265, L"onCancel", 149, 150, 150, 148);
}
