/*
 * Builds and runs a modal box whose buttons take their places, pictures and results from one
 * table. The caller's text, title and mode are stored in the box before it runs; opening it
 * creates all four buttons, places them and then leaves visible the ones the mode calls for. A
 * button's command is looked up in the same table, and the row's result ends the box and travels
 * back through DoModal to the caller.
 */
#include "launcher/messagebox/WQMsgBox.h"

#include "platform/ui/Dialog.h"

using namespace plat;

namespace {

// One row per button: its command id, top left corner, picture resources and the value the box
// returns for it. No size is kept, as PlaceButton takes it from the normal picture.
struct ButtonSkin {
    uint32_t id;
    Point place;
    uint16_t normal, pressed, hover, disabled, mask;
    intptr_t result;
};

// Cancel and Minimize share the left place, Confirm and Exit the right one.
constexpr ButtonSkin kButtons[] = {
    {WQMsgBox::kConfirmButton, {265, 190}, 137, 142, 137, 137, 141, 1},
    {WQMsgBox::kCancelButton, {95, 190}, 134, 140, 134, 134, 139, 2},
    {WQMsgBox::kMinimizeButton, {95, 190}, 199, 200, 199, 199, 198, 3},
    {WQMsgBox::kExitButton, {265, 190}, 196, 197, 196, 196, 195, 4},
};

// Null for an id without a row; WindowProc relies on that to pass other commands on.
const ButtonSkin* SkinOf(uint32_t id) {
    for (const ButtonSkin& skin : kButtons) {
        if (skin.id == id) {
            return &skin;
        }
    }
    return nullptr;
}

// Right and bottom are written as origin plus size: the text ends at 160, above the buttons that
// start at 190.
constexpr Rect kTitlePlace{140, 30, 140 + 230, 30 + 30};
constexpr Rect kTextPlace{44, 60, 44 + 421, 60 + 100};
constexpr wchar_t kFace[] = L"微软雅黑";

// Cut by its picture's white; its labels stand on the picture and let the mouse through, so the box
// is dragged from any point outside its buttons.
constexpr SkinnedDialog::Skin kSkin{.background = WQMsgBox::kBackgroundBitmap,
                                    .shaped = true,
                                    .labels = SkinnedDialog::Labels::kPicture,
                                    .draggable = true,
                                    .placement = SkinnedDialog::Placement::kOverShownOwner};

Font MakeFont(int height, int weight) {
    Font font;
    font.face = kFace;
    font.height = height;
    font.weight = weight;
    return font;
}

}  // namespace

int ShowMsgBox(std::wstring text, std::wstring title, HWND owner) {
    return ShowMsgBoxMode(std::move(text), std::move(title), owner, 0);
}

int ShowMsgBoxMode(std::wstring text, std::wstring title, HWND owner, int mode) {
    WQMsgBox box(owner);
    // Set before DoModal, since GetTemplate and OnInitDialog read these fields.
    box.m_text = std::move(text);
    box.m_title = std::move(title);
    box.m_mode = mode;
    return static_cast<int>(box.DoModal());
}

WQMsgBox::WQMsgBox(HWND parent)
    : SkinnedDialog(kSkin, parent),
      m_titleFont(MakeFont(30, 700)),
      m_textFont(MakeFont(20, 400)),
      m_otherFont(MakeFont(20, 400)) {}

DialogTemplate WQMsgBox::GetTemplate() const {
    DialogTemplate dialog;
    dialog.className = "WQMsgBox";
    dialog.title = m_title;
    dialog.rect = Rect{0, 0, 509, 264};
    dialog.style = WS_POPUP;
    // The labels start right-aligned; opening the box centres them.
    dialog.controls = {
        DialogControl{kStaticClass, L"", kTitleLabel, Rect{}, WS_CHILD | WS_VISIBLE | SS_RIGHT},
        DialogControl{kStaticClass, L"", kTextLabel, Rect{}, WS_CHILD | WS_VISIBLE | SS_RIGHT},
    };
    return dialog;
}

LRESULT WQMsgBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // The low word is the control id: 1032 finds the Minimize row and ends the box with 3,
        // whichever buttons the mode shows.
        if (const ButtonSkin* skin = SkinOf(LOWORD(wParam))) {
            EndDialog(m_hWnd, skin->result);
            return 0;
        }
    }
    return SkinnedDialog::WindowProc(message, wParam, lParam);
}

bool WQMsgBox::OnInitDialog() {
    SkinnedDialog::OnInitDialog();
    m_titleLabel = GetDlgItem(m_hWnd, kTitleLabel);
    m_textLabel = GetDlgItem(m_hWnd, kTextLabel);
    for (CxSkinButton* button : {&m_confirm, &m_cancel, &m_minimize, &m_exit}) {
        const uint32_t id = button == &m_confirm    ? kConfirmButton
                            : button == &m_cancel   ? kCancelButton
                            : button == &m_minimize ? kMinimizeButton
                                                    : kExitButton;
        // Created without WS_VISIBLE and with an empty rectangle; PlaceButton gives it its size
        // and pictures.
        button->Create(m_hWnd, id, Rect{}, WS_CHILD);
    }
    // PlaceButton also shows the button, so the hiding by mode has to come after these four calls.
    PlaceButton(m_confirm, kConfirmButton);
    PlaceButton(m_cancel, kCancelButton);
    PlaceButton(m_exit, kExitButton);
    PlaceButton(m_minimize, kMinimizeButton);

    MoveWindow(m_titleLabel, kTitlePlace);
    MoveWindow(m_textLabel, kTextPlace);
    if (!m_title.empty()) {
        SetWindowText(m_titleLabel, m_title);
    }
    if (!m_text.empty()) {
        SetWindowText(m_textLabel, m_text);
    }
    for (HWND label : {m_titleLabel, m_textLabel}) {
        // In Win32 the alignments are values of one field, not separate bits: right (2) must be
        // cleared, or adding centre (1) would give 3, another kind of control.
        SetWindowStyle(label, (GetWindowStyle(label) & ~SS_RIGHT) | SS_CENTER);
    }

    ShowWindow(m_confirm.GetSafeHwnd(), SW_SHOW);
    ShowWindow(m_cancel.GetSafeHwnd(), SW_HIDE);
    ShowWindow(m_minimize.GetSafeHwnd(), SW_HIDE);
    ShowWindow(m_exit.GetSafeHwnd(), SW_HIDE);
    // Confirm alone is the starting state, so a mode other than 0, 2 and 3 keeps just that button.
    // Mode 2 has to hide it because Exit takes the same place.
    if (m_mode == 0 || m_mode == 3) {
        ShowWindow(m_cancel.GetSafeHwnd(), SW_SHOW);
    } else if (m_mode == 2) {
        ShowWindow(m_confirm.GetSafeHwnd(), SW_HIDE);
        ShowWindow(m_minimize.GetSafeHwnd(), SW_SHOW);
        ShowWindow(m_exit.GetSafeHwnd(), SW_SHOW);
    }
    return true;
}

void WQMsgBox::PlaceButton(CxSkinButton& button, uint32_t id) {
    // The id must have a row in kButtons, as the four passed by OnInitDialog do.
    const ButtonSkin& skin = *SkinOf(id);
    const Image normal = Image::LoadResource(skin.normal);
    const Rect place{skin.place.x, skin.place.y, skin.place.x + normal.Width(),
                     skin.place.y + normal.Height()};
    MoveWindow(button.GetSafeHwnd(), place, true);
    button.LoadSkinBitmaps(skin.normal, skin.pressed, skin.hover, skin.disabled, skin.mask);
    ShowWindow(button.GetSafeHwnd(), SW_SHOW);
}

void WQMsgBox::ColourLabel(DC& dc, HWND label) {
    // Labels are told apart by the handles OnInitDialog stored; one that matches neither gets
    // white text on black.
    if (label == m_titleLabel) {
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SelectFont(m_titleFont);
    } else if (label == m_textLabel) {
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SelectFont(m_textFont);
    } else {
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkColor(RGB(0, 0, 0));
        dc.SelectFont(m_otherFont);
    }
}
