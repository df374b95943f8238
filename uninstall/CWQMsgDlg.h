#pragma once
// The uninstaller's message box: a mask-shaped 486 × 272 box with one wrapped text and a confirm
// button. ShowMessage builds it on the calling thread (the removal worker), owned by the
// uninstaller's window, and runs it modally there; the owner is disabled meanwhile.
#include <memory>
#include <string>

#include "skin/CWQSkinText.h"
#include "skin/CxSkinButton.h"
#include "skin/SkinnedDialog.h"

class CWQMsgDlg : public SkinnedDialog {
public:
    enum ControlId : uint32_t { kTextLabel = 10038, kConfirmButton = 10088 };

    CWQMsgDlg(const std::wstring& text, plat::HWND owner);
    ~CWQMsgDlg() override;

    // Shows `text` over `owner` and returns once the user has closed the box.
    static void ShowMessage(const std::wstring& text, plat::HWND owner);

    const std::wstring& GetText() const { return m_text; }

protected:
    plat::DialogTemplate GetTemplate() const override;
    bool OnInitDialog() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void CreateControls();
    void OnOK();

    std::wstring m_text;
    std::unique_ptr<CWQSkinText> m_label;
    std::unique_ptr<CxSkinButton> m_confirm;
};
