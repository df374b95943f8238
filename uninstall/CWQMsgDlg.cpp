/*
 * Shows one text in a skinned box and holds its caller until the box ends. ShowMessage keeps the
 * box on its own stack while DoModal runs it, so the box and its controls last exactly as long as
 * the call. OnInitDialog builds the label and the button, and the button's WM_COMMAND comes back
 * through WindowProc to end the dialog.
 */
#include "uninstall/CWQMsgDlg.h"

#include "skin/SkinButtons.h"
#include "uninstall/UninstallLook.h"

using namespace plat;

namespace {
// Shaped by its mask; it stays where it opened.
constexpr SkinnedDialog::Skin kSkin{.background = 150,
                                    .mask = 151,
                                    .shaped = true,
                                    .labels = SkinnedDialog::Labels::kTransparent,
                                    .placement = SkinnedDialog::Placement::kOverShownOwner};
}  // namespace

CWQMsgDlg::CWQMsgDlg(const std::wstring& text, HWND owner) : SkinnedDialog(kSkin, owner), m_text(text) {}

CWQMsgDlg::~CWQMsgDlg() = default;

void CWQMsgDlg::ShowMessage(const std::wstring& text, HWND owner) {
    CWQMsgDlg box(text, owner);
    box.DoModal();
}

DialogTemplate CWQMsgDlg::GetTemplate() const {
    DialogTemplate dialog;
    dialog.className = "CWQMsgDlg";
    dialog.rect = Rect{0, 0, 486, 272};
    dialog.style = WS_POPUP | WS_SYSMENU;
    return dialog;
}

bool CWQMsgDlg::OnInitDialog() {
    SkinnedDialog::OnInitDialog();
    // The controls are children of m_hWnd, so they are built here, once the window exists, and not
    // in the constructor.
    CreateControls();
    return true;
}

void CWQMsgDlg::CreateControls() {
    m_label = CreateSkinText(m_hWnd, kTextLabel, m_text, 32, 75, 420, 100, RGB(255, 255, 255), 22, 700,
                             kUninstallFace, L"", L"");
    m_confirm = CreateSkinButton(m_hWnd, kConfirmButton, 295, 193, L"", L"", 153, 153, 153, 152, false);
}

LRESULT CWQMsgDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kConfirmButton) {
        OnOK();
        return 0;
    }
    return SkinnedDialog::WindowProc(message, wParam, lParam);
}

void CWQMsgDlg::OnOK() {
    EndDialog(m_hWnd, IDOK);
}
