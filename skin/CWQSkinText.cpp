/*
 * Draws wrapped text straight over the parent's picture and measures text in the same font, so
 * that sizes found beforehand match what is painted. Because the label never erases, a change of
 * text or centring cannot simply be painted over the old one: it invalidates the parent's area
 * below, and the parent's background has to be drawn first. Labels are built by one function that
 * fills in the look before the window exists and settles the final size after it.
 */
#include "skin/CWQSkinText.h"

#include "platform/ui/Paint.h"

using namespace plat;

CWQSkinText::CWQSkinText() : m_colour(GetSysColor(COLOR_BTNTEXT)) {}

bool CWQSkinText::Create(HWND parent, uint32_t id, const Rect& rect) {
    return CreateControlWindow(parent, kStaticClass, id, rect, WS_CHILD | WS_VISIBLE | SS_NOTIFY);
}

CWQSkinText* CWQSkinText::FromHandle(HWND hwnd) {
    // The cast gives null when the window belongs to another kind of control.
    return dynamic_cast<CWQSkinText*>(ControlWindow::FromHandle(hwnd));
}

LRESULT CWQSkinText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            OnPaint();
            return 0;
        default:
            return Default(message, wParam, lParam);
    }
}

void CWQSkinText::SetText(const std::wstring& text) {
    m_text = text;
    RedrawInParent();
}

void CWQSkinText::SetVCenter() {
    m_vCenter = 1;
    RedrawInParent();
}

void CWQSkinText::SetHCenter() {
    m_hCenter = 1;
    RedrawInParent();
}

void CWQSkinText::RedrawInParent() {
    if (m_hWnd == nullptr) {
        return;
    }
    HWND parent = GetParent(m_hWnd);
    if (parent == nullptr) {
        return;
    }
    const Rect screen = GetWindowRect(m_hWnd);
    const Point topLeft = ScreenToClient(parent, Point{screen.left, screen.top});
    // The rectangle is in the parent's client coordinates: a label of 100 × 30 at (10, 20)
    // invalidates (12, 22) to (108, 48).
    const Rect area{topLeft.x + 2, topLeft.y + 2, topLeft.x + screen.Width() - 2,
                    topLeft.y + screen.Height() - 2};
    InvalidateRect(parent, &area);
}

Font CWQSkinText::MakeFont() const {
    Font font;
    font.face = m_face;
    font.height = m_fontHeight;
    font.weight = m_fontWeight;
    return font;
}

Size CWQSkinText::GetTextSize() {
    DC* dc = m_hWnd != nullptr ? GetDC(m_hWnd) : nullptr;
    if (dc == nullptr) {
        return Size{};
    }
    dc->SelectFont(MakeFont());
    const Size size = dc->GetTextExtent(m_text);
    ReleaseDC(m_hWnd, dc);
    return size;
}

bool CWQSkinText::FitsText(const std::wstring& text) {
    DC* dc = m_hWnd != nullptr ? GetDC(m_hWnd) : nullptr;
    if (dc == nullptr) {
        return false;
    }
    dc->SelectFont(MakeFont());
    const Rect area = GetClientRect(m_hWnd);
    Rect measured = area;
    dc->DrawText(text, measured, DT_CALCRECT | DT_WORDBREAK);
    ReleaseDC(m_hWnd, dc);
    // Both sides are checked because a single word wider than the label cannot be wrapped;
    // DrawText then widens the measured rectangle instead.
    return measured.Width() <= area.Width() && measured.Height() <= area.Height();
}

void CWQSkinText::OnPaint() {
    PAINTSTRUCT ps;
    DC* dc = BeginPaint(m_hWnd, ps);
    if (dc == nullptr) {
        return;
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_colour);
    dc->SelectFont(MakeFont());
    Rect area = GetClientRect(m_hWnd);
    Rect measured = area;
    dc->DrawText(m_text, measured, DT_CALCRECT | DT_WORDBREAK);
    if (m_vCenter == 1) {
        // DrawText centres only single lines vertically, so the wrapped height is measured first:
        // text 20 high in a label of 40 starts at 10. Text taller than the label would start above
        // it and is moved back to 0, which keeps its first line visible.
        area.top += (area.Height() - measured.Height()) / 2;
        if (area.top < 0) {
            area.top = 0;
        }
    }
    dc->DrawText(m_text, area, DT_WORDBREAK | (m_hCenter == 1 ? DT_CENTER : 0u));
    EndPaint(m_hWnd, ps);
}

std::unique_ptr<CWQSkinText> CreateSkinText(HWND parent, uint32_t id, const std::wstring& text, int x, int y,
                                            int width, int height, COLORREF colour, int32_t fontHeight,
                                            int32_t fontWeight, const std::wstring& face,
                                            const std::wstring& name, const std::wstring& url) {
    auto label = std::make_unique<CWQSkinText>();
    label->m_colour = colour;
    label->m_text = text;
    label->m_fontHeight = fontHeight;
    label->m_fontWeight = fontWeight;
    label->m_face = face;
    label->m_name = name;
    label->m_url = url;
    // The window starts with an empty rectangle, since measuring the text needs the window's
    // drawing context and so must come after this call.
    if (!label->Create(parent, id, Rect{})) {
        return nullptr;
    }
    label->SetVCenter();
    // Only when both sides are missing is the text measured; 100 × 0, for one, is used as given.
    if (width <= 0 && height <= 0) {
        const Size size = label->GetTextSize();
        width = size.cx;
        height = size.cy;
    }
    MoveWindow(label->m_hWnd, Rect{x, y, x + width, y + height}, true);
    ShowWindow(label->m_hWnd, SW_SHOW);
    return label;
}
