#pragma once
// The bitmap progress bar of the installer and the uninstaller: a background picture, a fill
// picture drawn from the left in proportion to the position, and a shape picture that cuts the
// control's outline (pure white is outside). Each program has its own three pictures, named by
// the skin the control is made with. Without a background or fill picture the control paints
// the progress control's own way; without a shape it stays rectangular.
//
// The object and its window live on the owner window's thread; workers reach the bar only through
// messages to that window. The object owns its pictures; the shape belongs to the window once
// set. The object must outlive its window or be destroyed first (it then destroys the window).
#include <cstdint>

#include "platform/ui/ControlWindow.h"

class CWQSkinProgressControl : public plat::ControlWindow {
public:
    // Resource ids of one program's pictures.
    struct Skin {
        uint16_t background;
        uint16_t fill;
        uint16_t shape;
    };
    static constexpr Skin kInstallerSkin{162, 164, 163};
    static constexpr Skin kUninstallerSkin{141, 142, 143};

    explicit CWQSkinProgressControl(const Skin& skin = kInstallerSkin) : m_skin(skin) {}

    // The progress control's Create: a child of `parent` with the style given (the owners pass
    // WS_CHILD | WS_VISIBLE | PBS_SMOOTH). False when no window was made.
    bool Create(plat::HWND parent, uint32_t id, const plat::Rect& rect, uint32_t style);

    // Loads the skin's three pictures again (a missing one stays empty) and, when the shape
    // loaded, gives the window the shape's outline, redrawing.
    void LoadSkin();
    // The range becomes 0 to `upper`; the base control is told only the low 16 bits of it.
    void SetRange(int32_t upper);
    // Clamped to at least the lower and then to at most the upper bound.
    void SetPos(int32_t position);

    int32_t GetLower() const { return m_lower; }
    int32_t GetUpper() const { return m_upper; }
    int32_t GetSpan() const { return m_span; }
    int32_t GetPos() const { return m_position; }
    // The size of the shape picture (0 × 0 without one); owners size the bar from it.
    plat::Size ShapeSize() const;

private:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void OnPaint();

    Skin m_skin;
    plat::Image m_shape;
    plat::Image m_fill;
    plat::Image m_background;
    int32_t m_lower = 0;
    int32_t m_upper = 100;
    int32_t m_span = 100;
    int32_t m_position = 0;
};
