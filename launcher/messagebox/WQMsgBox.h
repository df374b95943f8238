#pragma once
// The launcher's modal message box: a borderless box painted from one background picture, with a
// title line, a message and either Confirm and Cancel or Minimize and Exit. Each call builds the
// box on the calling thread (the window thread, a procedure worker or the game-start thread),
// owned by `owner`, runs it modally there and returns the button that ended it. The owner is
// disabled while the box is open, whichever thread it belongs to.
//
// The box is a top-level window of class "WQMsgBox" whose text is the title. Its buttons end it
// by the command of their control id, which may also be sent to the box directly (tests and the
// procedure runner answer boxes that way): 1005 Confirm (1), 1006 Cancel (2), 1032 Minimize (3),
// 1033 Exit (4). Closing it through the system (WM_CLOSE, Alt+F4) gives 2; Escape does nothing.
#include <cstdint>
#include <string>

#include "platform/ui/Drawing.h"
#include "skin/CxSkinButton.h"
#include "skin/SkinnedDialog.h"

// Mode 0: Confirm and Cancel.
int ShowMsgBox(std::wstring text, std::wstring title, plat::HWND owner);
// Modes 0 and 3: Confirm and Cancel; 2: Minimize and Exit. Returns 1 Confirm, 2 Cancel or system
// close, 3 Minimize, 4 Exit, -1 when the box could not be created.
int ShowMsgBoxMode(std::wstring text, std::wstring title, plat::HWND owner, int mode);

// The box itself; one object runs one box on the thread that made it.
class WQMsgBox : public SkinnedDialog {
public:
    enum ControlId : uint32_t {
        kTitleLabel = 1010,
        kTextLabel = 1008,
        kConfirmButton = 1005,
        kCancelButton = 1006,
        kMinimizeButton = 1032,
        kExitButton = 1033,
    };
    static constexpr uint32_t kBackgroundBitmap = 132;

    // DoModal runs the box modally; the result given when it ended, or -1.
    explicit WQMsgBox(plat::HWND parent);

    std::wstring m_text;
    std::wstring m_title;
    int m_mode = 0;

private:
    plat::DialogTemplate GetTemplate() const override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    // Escape never closes the box.
    bool PreTranslateMessage(plat::Msg& msg) override { return IsEscapeKey(msg); }
    bool OnInitDialog() override;
    void ColourLabel(plat::DC& dc, plat::HWND label) override;
    void PlaceButton(CxSkinButton& button, uint32_t id);

    plat::HWND m_titleLabel = nullptr;
    plat::HWND m_textLabel = nullptr;
    CxSkinButton m_confirm;
    CxSkinButton m_cancel;
    CxSkinButton m_minimize;
    CxSkinButton m_exit;
    // Made once for the box's life: colour requests come with every paint of a label.
    plat::Font m_titleFont;
    plat::Font m_textFont;
    plat::Font m_otherFont;
};
