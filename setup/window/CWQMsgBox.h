#pragma once
// The installer's agreement box: a borderless box in the shape of its picture (pure white is
// outside) with an optional message line, the agreement line with its two links, and OK and
// Cancel. As a notice, the same box says "Attention" and shows the notice's text where the
// agreement line stands, so a failure can name its reason and then its file, however long its
// path. It is built, run modally on the calling thread and destroyed by Show; its owner is
// disabled meanwhile. OK ends it with 1; Cancel and the system close (Alt+F4) with 2; Escape does
// nothing; the links open their pages and leave it open.
#include <cstdint>
#include <memory>
#include <string>

#include "skin/CWQSkinText.h"
#include "skin/CxSkinButton.h"
#include "skin/SkinnedDialog.h"

class CWQMsgBox : public SkinnedDialog {
public:
    enum ControlId : uint32_t {
        kMessageLabel = 10100,
        kAgreeLabel = 10101,
        kAgreementLink = 10102,
        kAndLabel = 10103,
        kPrivacyLink = 10104,
        kNoticeLabel = 10105,
        kOkButton = 10150,
        kCancelButton = 10151,
    };
    static constexpr uint16_t kBackgroundBitmap = 154;

    // Runs the box owned by `owner`; 1 after OK, 2 after Cancel, -1 when it could not be made.
    static intptr_t Show(const std::wstring& message, plat::HWND owner);

    // Runs the box as a notice of `text` (why a folder or an install failed), followed on a line of
    // its own by `path` when one is given; the result as Show.
    static intptr_t ShowNotice(const std::wstring& text, plat::HWND owner, const std::wstring& path = L"");

    // A non-empty `notice` makes the box a notice: the text replaces the agreement line, and the
    // path follows it, shortened in its middle ("…") as far as every line must to fit above the
    // box's divider.
    CWQMsgBox(const std::wstring& message, plat::HWND owner, const std::wstring& notice = L"",
              const std::wstring& path = L"");

private:
    plat::DialogTemplate GetTemplate() const override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    bool PreTranslateMessage(plat::Msg& msg) override;
    bool OnInitDialog() override;
    void CreateTexts();
    void CreateButtons();
    std::unique_ptr<CxSkinButton> CreateButton(uint32_t id, int x, const std::wstring& command,
                                               uint16_t normal, uint16_t pressed, uint16_t disabled,
                                               uint16_t mask);

    std::wstring m_message;
    std::wstring m_notice;  // empty for the agreement box
    std::wstring m_path;    // shown below the notice
    std::unique_ptr<CWQSkinText> m_labels[5];
    std::unique_ptr<CWQSkinText> m_noticeLabel;
    std::unique_ptr<CxSkinButton> m_ok;
    std::unique_ptr<CxSkinButton> m_cancel;
};
