/*
 * Turns a standard button into one drawn from pictures, with push button, check box and radio
 * button behaviour. The base control still handles capture, pushed state and clicks, while the
 * check and hover states are kept here, because an owner-drawn button has no check of its own.
 * Mouse and keyboard handlers update these states around the call to the base control and ask for
 * a redraw; the reflected draw message then picks the picture. Pictures are loaded after Create,
 * so that the mask can also shape the window.
 */
#include "skin/CxSkinButton.h"

#include <set>

#include "platform/base/Sync.h"
#include "platform/ui/Input.h"

using namespace plat;

bool CxSkinButton::Create(HWND parent, uint32_t id, const Rect& rect, uint32_t style) {
    if (!CreateControlWindow(parent, kButtonClass, id, rect, style)) {
        return false;
    }
    PreSubclassWindow();
    return true;
}

void CxSkinButton::PreSubclassWindow() {
    const uint32_t style = GetWindowStyle(m_hWnd) & 0xFFFF;
    // BS_AUTOCHECKBOX is 3 and BS_AUTORADIOBUTTON is 9; 9 & 3 is 1, so a radio button passes on to
    // the second test. The kind must be read before BS_OWNERDRAW is added: its value 11 contains
    // the bits of 3, and a second run would make any button a check box.
    if ((style & 3) == 3) {
        m_kind = kCheckBox;
    } else if ((style & 9) == 9) {
        m_kind = kRadioButton;
    } else {
        m_kind = kPushButton;
    }
    // Owner drawing switches off the base button's own check handling: the check lives here.
    SetWindowStyle(m_hWnd, GetWindowStyle(m_hWnd) | BS_OWNERDRAW);
}

LRESULT CxSkinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            OnLButtonDown(wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(wParam, lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(wParam, lParam);
            return 0;
        case WM_KILLFOCUS:
            OnKillFocus();
            return Default(message, wParam, lParam);
        case WM_KEYDOWN:
            OnKeyDown(wParam);
            return Default(message, wParam, lParam);
        case WM_MOUSELEAVE:
            return OnMouseLeave();
        case WM_SKINBUTTON_UNCHECK:
            return OnUncheckRadio();
        case BM_SETCHECK:
            return OnSetCheck(wParam);
        case BM_GETCHECK:
            return OnGetCheck();
        case OCM_DRAWITEM:
            // The system sends the draw request to the parent, which reflects it back here;
            // `lParam` points to the drawing data for the length of this call only.
            DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 1;
        case WM_NCDESTROY:
            m_hasShape = false;
            return Default(message, wParam, lParam);
        default:
            return Default(message, wParam, lParam);
    }
}

void CxSkinButton::FreeBitmaps() {
    m_normal = Image();
    m_pressed = Image();
    m_disabled = Image();
    m_mask = Image();
    m_hover = Image();
}

void CxSkinButton::LoadSkinBitmaps(uint16_t normal, uint16_t pressed, uint16_t hover, uint16_t disabled,
                                   uint16_t mask) {
    // Emptied first, so that a picture whose id is now 0 does not stay from the skin before.
    FreeBitmaps();
    if (normal != 0) {
        m_normal = Image::LoadResource(normal);
    }
    if (pressed != 0) {
        m_pressed = Image::LoadResource(pressed);
    }
    if (hover != 0) {
        m_hover = Image::LoadResource(hover);
    }
    // A button without a disabled picture of its own looks the same when disabled, as the normal
    // one is loaded a second time.
    const uint16_t disabledId = disabled != 0 ? disabled : normal;
    if (disabledId != 0) {
        m_disabled = Image::LoadResource(disabledId);
    }
    // With no new mask, an outline set earlier stays on the window.
    if (mask != 0) {
        m_mask = Image::LoadResource(mask);
        if (std::optional<Region> shape = BuildRegionFromMask(m_mask); shape && m_hWnd != nullptr) {
            SetWindowRegion(m_hWnd, &*shape, true);
            m_hasShape = true;
        }
    }
}

Size CxSkinButton::NormalSize() const {
    return m_normal.IsNull() ? Size{} : Size{m_normal.Width(), m_normal.Height()};
}

std::optional<Region> CxSkinButton::BuildRegionFromMask(const Image& mask) const {
    if (mask.IsNull()) {
        return std::nullopt;
    }
    // Every pixel that is not exactly white is inside; an all-white mask gives an empty shape.
    return Region::FromMask(mask);
}

bool CxSkinButton::IsUnderCursor(Point screen) const {
    return WindowFromPoint(screen) == m_hWnd;
}

bool CxSkinButton::HasPushedState() const {
    // The pushed state belongs to the base control, so it is asked for rather than kept in a
    // member that could disagree.
    return (SendMessage(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

void CxSkinButton::InvalidateAll() {
    InvalidateRect(m_hWnd, nullptr);
}

void CxSkinButton::DrawItem(const DRAWITEMSTRUCT& item) {
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    if (m_pressing && GetCapture() == m_hWnd) {
        // The pushed look follows the cursor. The state change asks for a new drawing, but an
        // invalidation made while painting is dropped when the paint ends, so draw the new
        // look now instead of waiting for it.
        const bool under = IsUnderCursor(GetCursorPos());
        const bool pushed = HasPushedState();
        if (under != pushed) {
            SendMessage(m_hWnd, BM_SETSTATE, under ? 1 : 0, 0);
            selected = under;
        }
    }
    const Image* picture = nullptr;
    // Disabled comes first, so a checked button that is disabled shows the disabled picture. A
    // check shares the pressed picture, and hovering counts only for a button that is neither
    // pressed nor checked.
    if ((item.itemState & ODS_DISABLED) != 0) {
        picture = &m_disabled;
    } else if (selected || m_checked) {
        picture = &m_pressed;
    } else if (!m_normal.IsNull()) {
        picture = (m_hovering && !m_hover.IsNull()) ? &m_hover : &m_normal;
    }
    if (picture == nullptr || picture->IsNull()) {
        item.hDC->FillRect(item.rcItem, GetSysColor(COLOR_BTNFACE));
        return;
    }
    PaintSkinBitmap(*item.hDC, item.rcItem, *picture);
}

void CxSkinButton::PaintSkinBitmap(DC& dc, const Rect& rect, const Image& picture) {
    const int width = rect.Width();
    const int height = rect.Height();
    if (m_mask.IsNull()) {
        dc.StretchBlt(rect.left, rect.top, width, height, picture, 0, 0, picture.Width(), picture.Height(),
                      SRCCOPY);
        return;
    }
    // Where the mask is black the picture shows; where it is white what lay there stays.
    Image composed = Image::Create(width, height);
    if (composed.IsNull()) {
        return;
    }
    DC offscreen(composed);
    // For each pixel this gives ((under ^ picture) & mask) ^ picture. With 0x50 under and 0x30 in
    // the picture the first step gives 0x60; a white mask keeps it and the last step restores
    // 0x50, while a black mask clears it and leaves 0x30.
    offscreen.BitBlt(0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
    offscreen.StretchBlt(0, 0, width, height, picture, 0, 0, picture.Width(), picture.Height(), SRCINVERT);
    // The mask is read over the picture's width and height, so the two need the same size to line
    // up.
    offscreen.StretchBlt(0, 0, width, height, m_mask, 0, 0, picture.Width(), picture.Height(), SRCAND);
    offscreen.StretchBlt(0, 0, width, height, picture, 0, 0, picture.Width(), picture.Height(), SRCINVERT);
    // The steps run off screen because their in-between colours would otherwise be seen.
    dc.BitBlt(rect.left, rect.top, width, height, composed, 0, 0, SRCCOPY);
}

void CxSkinButton::OnLButtonDown(WPARAM keys, LPARAM point) {
    // Leave tracking ends with the press; the first move after the release finds `m_hovering`
    // false and starts it again.
    if (m_hovering && CancelMouseLeave(m_hWnd)) {
        m_hovering = false;
    }
    // The base control takes the mouse capture here, which the move and draw handlers test
    // together with `m_pressing`.
    Default(WM_LBUTTONDOWN, keys, point);
    m_pressing = true;
}

void CxSkinButton::OnMouseMove(WPARAM keys, LPARAM point) {
    if (m_pressing && GetCapture() == m_hWnd) {
        const Point screen = ClientToScreen(m_hWnd, Point{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
        const bool under = IsUnderCursor(screen);
        // The state is sent only when it changes, so moving about inside the pressed button causes
        // no redraws.
        if (under != HasPushedState()) {
            SendMessage(m_hWnd, BM_SETSTATE, under ? 1 : 0, 0);
            InvalidateAll();
        }
    } else if (!m_hovering && TrackMouseLeave(m_hWnd)) {
        // Tracking reports one leave and then ends, so it is started once per entry; `m_hovering`
        // is set only if that succeeded.
        m_hovering = true;
        InvalidateAll();
    }
    Default(WM_MOUSEMOVE, keys, point);
}

LRESULT CxSkinButton::OnMouseLeave() {
    m_hovering = false;
    InvalidateAll();
    return 0;
}

void CxSkinButton::OnLButtonUp(WPARAM keys, LPARAM point) {
    // Only a press that began on this button changes the check, as only it can end in a click.
    if (m_kind != kPushButton && m_pressing) {
        const Point screen = ClientToScreen(m_hWnd, Point{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
        // A release outside the button cancels the press and leaves the check as it was.
        if (IsUnderCursor(screen)) {
            ToggleOrSetCheck();
        }
    }
    // Cleared before the base control runs, so that drawing it causes no longer follows the
    // cursor. The check has already changed by then, so a parent that asks for it in the click
    // notification gets the new value.
    m_pressing = false;
    Default(WM_LBUTTONUP, keys, point);
}

void CxSkinButton::OnLButtonDblClk(WPARAM keys, LPARAM point) {
    // A quick second click counts as a second press and click.
    SendMessage(m_hWnd, WM_LBUTTONDOWN, keys, point);
}

void CxSkinButton::OnKeyDown(WPARAM key) {
    // The base control clicks when the space bar is released, so the check is already changed when
    // the parent hears of it.
    if (m_kind != kPushButton && key == VK_SPACE) {
        ToggleOrSetCheck();
    }
}

void CxSkinButton::OnKillFocus() {
    // Losing the focus in the middle of a press gives up the capture, so a later release does not
    // change the check.
    if (GetCapture() == m_hWnd) {
        ReleaseCapture();
        m_pressing = false;
    }
}

void CxSkinButton::ToggleOrSetCheck() {
    // A check box flips, while a radio button is always set, so clicking a checked one does not
    // clear it. The change goes through the message so that it takes the same path as one made by
    // the parent.
    const WPARAM check = m_kind == kCheckBox ? (m_checked ? 0 : 1) : 1;
    SendMessage(m_hWnd, BM_SETCHECK, check, 0);
}

LRESULT CxSkinButton::OnSetCheck(WPARAM check) {
    // Any value but 0 counts as checked, so there is no third state, and a push button stays
    // unchecked whatever it is sent.
    m_checked = check != 0 && m_kind != kPushButton;
    if (m_checked && m_kind == kRadioButton) {
        HWND parent = GetParent(m_hWnd);
        // The walk normally comes back to this button; a button left out of it (hidden or
        // disabled) must not make it run forever, so each control is met once at most.
        std::set<HWND> met;
        for (HWND other = GetNextDlgGroupItem(parent, m_hWnd, false);
             other != nullptr && other != m_hWnd && met.insert(other).second;
             other = GetNextDlgGroupItem(parent, other, false)) {
            // Posted, so the other buttons clear themselves after the current message is done.
            // Each receiver drops its check without looking at its kind, so a check box in the
            // same group would lose its check too.
            PostMessage(other, WM_SKINBUTTON_UNCHECK, 0, 0);
        }
    }
    InvalidateAll();
    return 0;
}

LRESULT CxSkinButton::OnUncheckRadio() {
    // Clears the flag directly, without starting another walk through the group, and redraws only
    // when something changed.
    if (m_checked) {
        m_checked = false;
        InvalidateAll();
    }
    return 0;
}

LRESULT CxSkinButton::OnGetCheck() const {
    return m_checked ? 1 : 0;
}
