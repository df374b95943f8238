/*
 * Shows a modal box over its owner in one of two forms: a request to agree, with links to the
 * legal pages, or a notice with a reason and perhaps a path. Show and ShowNotice each make the box
 * on the stack and return the result of its modal run, IDOK or IDCANCEL when a button ended it.
 * CreateTexts picks the form by whether m_notice is empty; the buttons are the same in both.
 */
#include "setup/window/CWQMsgBox.h"

#include "platform/ui/Dialog.h"
#include "setup/window/LegalLinks.h"
#include "setup/window/LinkCommands.h"
#include "setup/window/ShortenedPath.h"
#include "skin/SkinButtons.h"

using namespace plat;

namespace {

constexpr wchar_t kFace[] = L"微软雅黑";
constexpr int kButtonRow = 180;
constexpr Rect kDefaultRect{0, 0, 509, 264};
// A notice stands between the title and the divider drawn across the box (its middle ornament
// reaches up to 160 pixels): four lines, for the reason and a path.
constexpr int kNoticeTop = 84;
// Ends the label at 84 + 76 = 160, so a change to kNoticeTop calls for a change here.
constexpr int kNoticeHeight = 76;

// Cut by its own picture's white; its middle stands on its owner's.
constexpr SkinnedDialog::Skin kSkin{.background = CWQMsgBox::kBackgroundBitmap,
                                    .shaped = true,
                                    .labels = SkinnedDialog::Labels::kTransparent,
                                    .draggable = true,
                                    .placement = SkinnedDialog::Placement::kOverShownOwner,
                                    .centring = SkinnedDialog::Centring::kMiddleOnMiddle};

bool IsLinkCommand(uint32_t id) {
    return id >= 10101 && id <= 10121;
}

}  // namespace

intptr_t CWQMsgBox::Show(const std::wstring& message, HWND owner) {
    CWQMsgBox box(message, owner);
    return box.DoModal();
}

// `text` must not be empty: m_notice alone selects the notice form, so an empty one would bring up
// the agreement texts under this title.
intptr_t CWQMsgBox::ShowNotice(const std::wstring& text, HWND owner, const std::wstring& path) {
    CWQMsgBox box(L"Attention", owner, text, path);
    return box.DoModal();
}

CWQMsgBox::CWQMsgBox(const std::wstring& message, HWND owner, const std::wstring& notice,
                     const std::wstring& path)
    : SkinnedDialog(kSkin, owner), m_message(message), m_notice(notice), m_path(path) {}

DialogTemplate CWQMsgBox::GetTemplate() const {
    DialogTemplate dialog;
    dialog.className = "CWQMsgBox";
    dialog.rect = kDefaultRect;
    dialog.style = WS_POPUP | WS_SYSMENU;
    return dialog;
}

// True marks the message as dealt with, so Escape goes no further; other messages take their usual
// way.
bool CWQMsgBox::PreTranslateMessage(Msg& msg) {
    // Escape never closes the box.
    return IsEscapeKey(msg);
}

LRESULT CWQMsgBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // Anything but a click becomes id 0, so other notifications from a button cannot end the
        // box.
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
    }
    return SkinnedDialog::WindowProc(message, wParam, lParam);
}

bool CWQMsgBox::OnInitDialog() {
    SkinnedDialog::OnInitDialog();
    CreateTexts();
    CreateButtons();
    return true;
}

void CWQMsgBox::CreateTexts() {
    m_labels[0] =
        CreateSkinText(m_hWnd, kMessageLabel, L"", 114, 35, 290, 46, 0x31384C, 40, 700, kFace, L"", L"");
    if (m_labels[0] != nullptr) {
        // StartInstall asks for agreement with an empty message, and the label then keeps the
        // empty text it was made with.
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
            // The line break puts the path below the reason. The lead is part of each measurement,
            // so the path is shortened to the room the reason leaves.
            const std::wstring lead = m_notice + L"\n";
            label.SetText(lead + LongestFittingForm(m_path, [&label, &lead](const std::wstring& path) {
                              return label.FitsText(lead + path);
                          }));
        }
        // Slots 1 to 4 of m_labels stay unfilled in a notice.
        return;
    }
    // The sentence is split over two rows, at 90 and 120, with each link a label of its own so
    // that it can be clicked separately.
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
    // The final false asks for a plain button; the check box of the install window passes true
    // here.
    return CreateSkinButton(m_hWnd, id, x, kButtonRow, command, L"", normal, pressed, disabled, mask, false);
}

void CWQMsgBox::CreateButtons() {
    // WindowProc tells the two buttons apart by id, so the command names play no part in closing
    // the box.
    m_ok = CreateButton(kOkButton, 95, L"onOK", 152, 153, 153, 151);
    m_cancel = CreateButton(kCancelButton, 265, L"onCancel", 149, 150, 150, 148);
}
