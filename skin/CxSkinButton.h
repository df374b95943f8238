#pragma once
// The owner-drawn bitmap button of the launcher, the installer and the uninstaller: normal,
// pressed, hover and disabled pictures, a window shape cut from a mask picture (pure white is
// outside), and push, check-box or radio behaviour chosen by the style it is created with.
// Radio groups are kept by posting WM_SKINBUTTON_UNCHECK to the other buttons of the group.
//
// The object and its window live on the thread that creates the window; the object owns its
// pictures and strings. The window's shape belongs to the window once set. The object must
// outlive the window or be destroyed first: a window left behind falls back to a plain button.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/ControlWindow.h"
#include "platform/ui/Region.h"

// Private message: the receiving radio button clears its check (both parameters 0).
inline constexpr plat::UINT WM_SKINBUTTON_UNCHECK = plat::WM_USER + 256;

class CxSkinButton : public plat::ControlWindow {
public:
    enum Kind : int32_t { kPushButton = 0, kCheckBox = 2, kRadioButton = 4 };

    CxSkinButton() = default;

    // Creates the button as a child of `parent` with an empty text (the base button's Create):
    // WS_CHILD | WS_VISIBLE, plus BS_AUTOCHECKBOX for a check box or BS_AUTORADIOBUTTON for a
    // radio button, and WS_GROUP where a radio group begins. False when no window was made.
    bool Create(plat::HWND parent, uint32_t id, const plat::Rect& rect, uint32_t style);

    // Five bitmap resource ids (0: none), in the order normal, pressed, hover, disabled, mask.
    void LoadSkinBitmaps(uint16_t normal, uint16_t pressed, uint16_t hover, uint16_t disabled, uint16_t mask);
    // The size of the normal picture (0 × 0 without one); owners size the button with it.
    plat::Size NormalSize() const;

    void SetCommandName(const std::wstring& name) { m_commandName = name; }
    const std::wstring& GetCommandName() const { return m_commandName; }
    void SetUrl(const std::wstring& url) { m_url = url; }
    const std::wstring& GetUrl() const { return m_url; }
    int32_t GetKind() const { return m_kind; }
    bool IsChecked() const { return m_checked; }

private:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

    void PreSubclassWindow();
    void DrawItem(const plat::DRAWITEMSTRUCT& item);
    void PaintSkinBitmap(plat::DC& dc, const plat::Rect& rect, const plat::Image& picture);
    std::optional<plat::Region> BuildRegionFromMask(const plat::Image& mask) const;
    void FreeBitmaps();

    void OnLButtonDown(plat::WPARAM keys, plat::LPARAM point);
    void OnLButtonUp(plat::WPARAM keys, plat::LPARAM point);
    void OnMouseMove(plat::WPARAM keys, plat::LPARAM point);
    void OnLButtonDblClk(plat::WPARAM keys, plat::LPARAM point);
    void OnKillFocus();
    void OnKeyDown(plat::WPARAM key);
    plat::LRESULT OnMouseLeave();
    plat::LRESULT OnUncheckRadio();
    plat::LRESULT OnSetCheck(plat::WPARAM check);
    plat::LRESULT OnGetCheck() const;

    bool IsUnderCursor(plat::Point screen) const;
    bool HasPushedState() const;
    void ToggleOrSetCheck();
    void InvalidateAll();

    std::wstring m_commandName;
    std::wstring m_url;
    bool m_checked = false;
    int32_t m_kind = kPushButton;
    bool m_hovering = false;
    bool m_pressing = false;
    plat::Image m_normal;
    plat::Image m_pressed;
    plat::Image m_disabled;
    plat::Image m_mask;
    plat::Image m_hover;
    bool m_hasShape = false;
};
