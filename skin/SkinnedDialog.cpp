/*
 * Gives a dialog the size, and if asked the outline, of a picture and paints the background into
 * it. The constructor loads the pictures; OnInitDialog then sizes the window before placing it,
 * because centring reads the window's current size. From then on WindowProc answers painting,
 * label colouring and hit tests from the settings, and leaves the rest to the default handling.
 */
#include "skin/SkinnedDialog.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Region.h"

using namespace plat;

SkinnedDialog::SkinnedDialog(const Skin& skin, HWND owner) : DialogWindow(owner), m_skin(skin) {
    if (skin.mask != 0) {
        m_mask = Image::LoadResource(skin.mask);
    }
    if (skin.background != 0) {
        SetBackground(skin.background);
    }
}

bool SkinnedDialog::OnInitDialog() {
    ApplyShape();
    Place();
    return true;
}

void SkinnedDialog::ApplyShape() {
    // The background gives the outline only when no mask id was set. A mask that did not load is
    // not replaced by it: the outline is then null and the window stays as it is.
    const Image& outline = m_skin.mask != 0 ? m_mask : m_background;
    if (outline.IsNull()) {
        return;  // the template's size, rectangular
    }
    const Rect place = GetWindowRect(m_hWnd);
    MoveWindow(m_hWnd,
               Rect{place.left, place.top, place.left + outline.Width(), place.top + outline.Height()}, true);
    if (m_skin.shaped) {
        // Every pixel that is not pure white is inside the window.
        const Region shape = Region::FromMask(outline);
        SetWindowRegion(m_hWnd, &shape, true);
    }
}

void SkinnedDialog::Place() {
    switch (m_skin.placement) {
        case Placement::kAsMade:
            return;
        case Placement::kOnWorkArea:
            CentreIn(GetWorkArea());
            return;
        case Placement::kOverShownOwner: {
            const HWND owner = GetOwner();
            // A minimised window still counts as visible, but its rectangle is not where the user
            // last saw it, so centring on it could put the dialog out of sight.
            const bool shown =
                owner != nullptr && IsWindow(owner) && IsWindowVisible(owner) && !IsIconic(owner);
            CentreIn(shown ? GetWindowRect(owner) : GetWorkArea());
            return;
        }
    }
}

void SkinnedDialog::CentreIn(const Rect& area) {
    const Rect own = GetWindowRect(m_hWnd);
    Point topLeft;
    if (m_skin.centring == Centring::kMiddleOnMiddle) {
        // The two formulas round differently: for an area from 0 to 100 and a window 51 wide, this
        // one gives 50 - 25 = 25 and the other 49 / 2 = 24.
        topLeft = Point{(area.left + area.right) / 2 - own.Width() / 2,
                        (area.top + area.bottom) / 2 - own.Height() / 2};
    } else {
        topLeft = Point{area.left + (area.Width() - own.Width()) / 2,
                        area.top + (area.Height() - own.Height()) / 2};
    }
    MoveWindow(m_hWnd, Rect{topLeft.x, topLeft.y, topLeft.x + own.Width(), topLeft.y + own.Height()}, true);
}

void SkinnedDialog::SetBackground(uint16_t id) {
    m_background = Image::LoadResource(id);
    // The brush is made from the picture, so it has to be renewed with it, or labels would go on
    // showing the old background.
    m_labelBrush =
        m_skin.labels == Labels::kPicture && !m_background.IsNull() ? Brush::Pattern(m_background) : Brush();
    if (m_hWnd != nullptr) {
        InvalidateRect(m_hWnd, nullptr);
    }
}

LRESULT SkinnedDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (DC* dc = BeginPaint(m_hWnd, ps)) {
                Paint(*dc);
                EndPaint(m_hWnd, ps);
            }
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // painting covers it all
        case WM_CTLCOLORSTATIC:
            if (m_skin.labels != Labels::kOwn) {
                return OnCtlColor(wParam, reinterpret_cast<HWND>(lParam));
            }
            break;
        case WM_NCHITTEST:
            // The system moves a window dragged by its caption, so no mouse code is needed here.
            if (m_skin.draggable) {
                return HTCAPTION;  // every point the controls leave free is the caption
            }
            break;
        default:
            break;
    }
    return DefDialogProc(m_hWnd, message, wParam, lParam);
}

void SkinnedDialog::Paint(DC& dc) {
    if (m_background.IsNull()) {
        dc.FillRect(GetClientRect(m_hWnd), GetSysColor(COLOR_BTNFACE));
        return;
    }
    dc.BitBlt(0, 0, m_background.Width(), m_background.Height(), m_background, 0, 0, SRCCOPY);
}

void SkinnedDialog::ColourLabel(DC&, HWND) {}

LRESULT SkinnedDialog::OnCtlColor(WPARAM dcParameter, HWND label) {
    DC* dc = DCFromWParam(dcParameter);
    if (dc == nullptr) {
        return 0;
    }
    dc->SetBkMode(TRANSPARENT);
    if (m_skin.labels == Labels::kPicture) {
        ColourLabel(*dc, label);
        // A label fills itself with the background pattern; line the pattern up with the window's
        // own picture so that the label does not show a patch of the picture's corner.
        if (label != nullptr && GetParent(label) == m_hWnd) {
            const Rect place = GetWindowRect(label);
            const Rect window = GetWindowRect(m_hWnd);
            // A label 30 right of and 40 below the window's corner gets the origin (-30, -40), so
            // its first pixel shows the picture's pixel (30, 40).
            dc->SetBrushOrigin(Point{window.left - place.left, window.top - place.top});
        }
    }
    // The brush is used after this handler has returned, so it is a member and not a local.
    return ToResult(&m_labelBrush);
}
