/*
 * Draws a progress bar by laying the left part of a fill picture over a background picture, both
 * at their own size. The pictures come from the skin's resource ids, and the setters keep range
 * and position in members, from which the paint handler works out the filled width. While either
 * picture is missing, paint messages go to the system's control instead.
 */
#include "skin/CWQSkinProgressControl.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/base/Sync.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Region.h"

using namespace plat;

bool CWQSkinProgressControl::Create(HWND parent, uint32_t id, const Rect& rect, uint32_t style) {
    return CreateControlWindow(parent, kProgressClass, id, rect, style);
}

LRESULT CWQSkinProgressControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // Reports the background as erased, which avoids a flicker before the pictures are
            // copied.
            return 1;
        case WM_PAINT:
            if (!m_background.IsNull() && !m_fill.IsNull()) {
                OnPaint();
                return 0;
            }
            break;
        default:
            break;
    }
    return Default(message, wParam, lParam);
}

void CWQSkinProgressControl::LoadSkin() {
    m_fill = Image();
    m_background = Image();
    m_shape = Image();
    m_fill = Image::LoadResource(m_skin.fill);
    m_background = Image::LoadResource(m_skin.background);
    m_shape = Image::LoadResource(m_skin.shape);
    // The outline can be set only on an existing window, so a load before Create leaves the bar
    // rectangular until the next load.
    if (!m_shape.IsNull() && m_hWnd != nullptr) {
        const Region outline = Region::FromMask(m_shape);
        SetWindowRegion(m_hWnd, &outline, true);
    }
}

Size CWQSkinProgressControl::ShapeSize() const {
    return m_shape.IsNull() ? Size{} : Size{m_shape.Width(), m_shape.Height()};
}

void CWQSkinProgressControl::SetRange(int32_t upper) {
    m_lower = 0;
    m_upper = upper;
    // Taken in 64 bits, as the lowest 32-bit value has no positive counterpart; it is then limited
    // to 2147483647. A zero range gets the span 1, since painting divides by it.
    const int64_t width = std::min<int64_t>(std::abs(int64_t{upper}), INT32_MAX);
    m_span = width == 0 ? 1 : static_cast<int32_t>(width);
    if (m_hWnd != nullptr) {
        SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(0, upper & 0xFFFF));
    }
}

void CWQSkinProgressControl::SetPos(int32_t position) {
    // The lower bound first, then the upper one: a range below zero shows its upper bound.
    m_position = std::min(std::max(position, m_lower), m_upper);
    if (m_hWnd != nullptr) {
        SendMessage(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(m_position), 0);
    }
}

void CWQSkinProgressControl::OnPaint() {
    PAINTSTRUCT ps;
    DC* dc = BeginPaint(m_hWnd, ps);
    if (dc == nullptr) {
        return;
    }
    const Rect client = GetClientRect(m_hWnd);
    const int width = client.Width();
    const int height = client.Height();
    dc->BitBlt(0, 0, width, height, m_background, 0, 0, SRCCOPY);
    // 64-bit, as a range of millions of files times a wide bar overflows 32 bits.
    const int64_t filled = static_cast<int64_t>(width) * m_position / m_span;
    // A bar 300 wide at position 50 of 100 copies 150 columns; a negative range gives a negative
    // width and copies none.
    if (filled > 0) {
        dc->BitBlt(0, 0, static_cast<int>(filled), height, m_fill, 0, 0, SRCCOPY);
    }
    EndPaint(m_hWnd, ps);
}
