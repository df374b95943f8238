#pragma once
// The launcher window's progress bar: a progress control that paints a flat dark background and
// covers the filled part with tiles of a fill picture. Without a fill picture it paints in the
// control's own way. The object and its window live on the window's thread; the object owns the
// fill picture. The object must outlive the window or be destroyed first.
#include <cstdint>

#include "platform/ui/ControlWindow.h"

class CProgressCtrlST : public plat::ControlWindow {
public:
    // The progress control's vertical style (PBS_VERTICAL): the bar grows upwards.
    static constexpr uint32_t kVerticalStyle = 0x4;

    CProgressCtrlST() = default;

    // Creates the progress control as a child of `parent` (WS_CHILD, WS_VISIBLE, WS_BORDER and
    // PBS_VERTICAL as given in `style`). False when no window was made.
    bool Create(plat::HWND parent, uint32_t id, const plat::Rect& rect, uint32_t style);

    // Takes the picture (the previous one goes); a null picture returns to the control's own
    // look. Returns 0.
    int SetFillBitmap(const plat::Image& bitmap);
    // The range becomes 1 to `upper`.
    void SetRange(int32_t upper);
    // Clamped to the range.
    void SetPos(int32_t position);
    // Adds the step, which stays 0, so the drawn bar does not move; repaints.
    void StepIt();

    int32_t GetLower() const { return m_lower; }
    int32_t GetUpper() const { return m_upper; }
    int32_t GetRangeWidth() const { return m_rangeWidth; }
    int32_t GetPos() const { return m_position; }

private:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void OnPaint();

    int32_t m_lower = 0;
    int32_t m_upper = 100;
    int32_t m_rangeWidth = 100;
    int32_t m_step = 0;
    int32_t m_position = 0;
    plat::Image m_fill;
    int32_t m_bitmapWidth = 0;
    int32_t m_bitmapHeight = 0;
};
