/*
 * Paints a progress bar from a tiled picture over the system's progress control, and keeps its own
 * range and position beside the control's. The setters update these members first and then pass
 * the values on by message, so they can be called before the window exists, though the control is
 * not told of values set then. Paint messages are handled here while a fill picture is set;
 * otherwise the control draws itself from the values it was sent.
 */
#include "skin/CProgressCtrlST.h"

#include <cmath>
#include <cstdlib>

#include "platform/base/Sync.h"
#include "platform/ui/Paint.h"

using namespace plat;

namespace {

constexpr COLORREF kBackground = 0x3A3C3E;

// inner / 100 × percentage, taken to single precision and truncated, as the bar always drew it.
int FilledLength(int inner, int percentage) {
    return static_cast<int>(static_cast<float>(static_cast<double>(inner) / 100.0 * percentage));
}

}  // namespace

bool CProgressCtrlST::Create(HWND parent, uint32_t id, const Rect& rect, uint32_t style) {
    return CreateControlWindow(parent, kProgressClass, id, rect, style);
}

LRESULT CProgressCtrlST::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && !m_fill.IsNull()) {
        OnPaint();
        return 0;
    }
    return Default(message, wParam, lParam);
}

int CProgressCtrlST::SetFillBitmap(const Image& bitmap) {
    m_fill = Image();
    m_bitmapWidth = 0;
    m_bitmapHeight = 0;
    if (!bitmap.IsNull()) {
        m_fill = bitmap;
        m_bitmapWidth = bitmap.Width();
        m_bitmapHeight = bitmap.Height();
    }
    if (m_hWnd != nullptr) {
        InvalidateRect(m_hWnd, nullptr);
    }
    return 0;
}

void CProgressCtrlST::SetRange(int32_t upper) {
    m_lower = 1;
    m_upper = upper;
    m_rangeWidth = std::abs(upper - 1);
    // A range of 1 to 1 has no width; 1 stands in for it because the painting divides by this
    // value.
    if (m_rangeWidth == 0) {
        m_rangeWidth = 1;
    }
    if (m_hWnd != nullptr) {
        // The message carries each bound in 16 bits, so 70000 reaches the control as 4464. The
        // tiled bar is drawn from the members and keeps the full value.
        SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(1, upper & 0xFFFF));
    }
}

void CProgressCtrlST::SetPos(int32_t position) {
    if (position < m_lower) {
        position = m_lower;
    }
    if (position > m_upper) {
        position = m_upper;
    }
    m_position = position;
    if (m_hWnd != nullptr) {
        SendMessage(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }
}

void CProgressCtrlST::StepIt() {
    m_position += m_step;
    if (m_position > m_upper) {
        m_position = m_upper;
    }
    if (m_hWnd != nullptr) {
        SendMessage(m_hWnd, PBM_STEPIT, 0, 0);
    }
}

void CProgressCtrlST::OnPaint() {
    PAINTSTRUCT ps;
    DC* dc = BeginPaint(m_hWnd, ps);
    if (dc == nullptr) {
        return;
    }
    const Rect client = GetClientRect(m_hWnd);
    dc->FillRect(client, kBackground);
    Rect inner = client;
    const uint32_t style = GetWindowStyle(m_hWnd);
    if ((style & WS_BORDER) != 0) {
        dc->FrameRect(inner, RGB(0, 0, 0));
        inner = Rect{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    }
    inner = Rect{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};

    // For the range 1 to 100 the width is 99, so position 49 gives (1 + 49) × 100 / 99 = 50.5, cut
    // to 50. An inner width of 200 pixels is then filled for 100.
    const int percentage =
        static_cast<int>(static_cast<double>(std::abs(m_lower) + m_position) * 100.0 / m_rangeWidth);
    Rect filled = inner;
    if ((style & kVerticalStyle) != 0) {
        filled.top = inner.bottom - FilledLength(inner.Height(), percentage);
        if (filled.top < inner.top) {
            filled.top = inner.top + 1;
        }
    } else {
        filled.right = inner.left + FilledLength(inner.Width(), percentage);
        // Position 100 of 1 to 100 comes to 102 percent and would run over the frame, so the bar
        // stops one pixel before the inner edge.
        if (filled.right > inner.right) {
            filled.right = inner.right - 1;
        }
    }

    if (filled.Width() > 0 && filled.Height() > 0 && inner.Width() > 0 && inner.Height() > 0) {
        // Composed off screen and put on the screen in one copy; tiles beyond the filled part
        // are cut off by the copy.
        Image tiles = Image::Create(inner.Width(), inner.Height(), kBackground);
        DC offscreen(tiles);
        // Rounded up so that a partly covered tile is drawn too: 25 pixels with tiles 10 wide take
        // 3 columns.
        const int columns = (filled.Width() + m_bitmapWidth - 1) / m_bitmapWidth;
        const int rows = (filled.Height() + m_bitmapHeight - 1) / m_bitmapHeight;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                offscreen.BitBlt(column * m_bitmapWidth, row * m_bitmapHeight, m_bitmapWidth, m_bitmapHeight,
                                 m_fill, 0, 0, SRCCOPY);
            }
        }
        dc->BitBlt(filled.left, filled.top, filled.Width(), filled.Height(), tiles, 0, 0, SRCCOPY);
    }
    EndPaint(m_hWnd, ps);
}
