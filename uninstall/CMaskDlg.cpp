/*
 * Loads the two pictures when the dialog opens, sizes and shapes the window from the mask, and
 * stretches the background over the client area on each paint. The loaded flags set at that point
 * steer the later messages.
 */
#include "uninstall/CMaskDlg.h"

#include "platform/ui/Paint.h"
#include "platform/ui/Region.h"

using namespace plat;

CMaskDlg::CMaskDlg(DialogTemplate dialog, HWND owner) : DialogWindow(owner), m_template(std::move(dialog)) {}

LRESULT CMaskDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_CTLCOLORSTATIC:
            return OnCtlColor(wParam);
        case WM_ERASEBKGND:
            // Reports the background as erased, because OnPaint covers the whole client area;
            // erasing first could flicker.
            if (m_backgroundLoaded != 0) {
                return 1;
            }
            return DefDialogProc(m_hWnd, message, wParam, lParam);
        default:
            return DefDialogProc(m_hWnd, message, wParam, lParam);
    }
}

bool CMaskDlg::OnInitDialog() {
    m_mask = Image::LoadResource(GetMaskBitmapId());
    if (!m_mask.IsNull()) {
        m_maskLoaded = 1;
        const Rect place = GetWindowRect(m_hWnd);
        // Takes the mask's size and keeps the top left corner. This comes before the region is
        // set, so window and shape match.
        MoveWindow(m_hWnd,
                   Rect{place.left, place.top, place.left + m_mask.Width(), place.top + m_mask.Height()},
                   true);
        CreateMaskRegion();
    }
    m_background = Image::LoadResource(GetBackgroundBitmapId());
    if (!m_background.IsNull()) {
        m_backgroundLoaded = 1;
        InvalidateRect(m_hWnd, nullptr);
    }
    return true;
}

void CMaskDlg::CreateMaskRegion() {
    if (m_maskLoaded == 0) {
        return;
    }
    // Every pixel that is not pure white is inside the window.
    const Region shape = Region::FromMask(m_mask);
    SetWindowRegion(m_hWnd, &shape, true);
}

void CMaskDlg::OnPaint() {
    PAINTSTRUCT ps;
    DC* dc = BeginPaint(m_hWnd, ps);
    if (dc == nullptr) {
        return;
    }
    const Rect client = GetClientRect(m_hWnd);
    if (m_backgroundLoaded != 0) {
        dc->StretchBlt(0, 0, client.Width(), client.Height(), m_background, 0, 0, m_background.Width(),
                       m_background.Height(), SRCCOPY);
    } else {
        dc->FillRect(client, GetSysColor(COLOR_BTNFACE));
    }
    EndPaint(m_hWnd, ps);
}

LRESULT CMaskDlg::OnCtlColor(WPARAM dcParameter) {
    // Static because its address is returned and used after this call ends.
    static const Brush kNullBrush;
    if (DC* dc = DCFromWParam(dcParameter)) {
        dc->SetBkMode(TRANSPARENT);
    }
    return ToResult(&kNullBrush);
}
