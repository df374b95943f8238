#pragma once
// The base of the suite's skinned windows: a dialog painted from a background picture at its own
// size and, where it is shaped, cut to a picture whose pure white is outside (a mask of its own, or
// else the background itself). The window takes the size of that picture when it opens, then its
// place. It can also give its labels their colours, and be dragged by any point that its controls
// leave free. What it is given is fixed when the object is made; the background may change later.
//
// The object and its window live on the thread that runs it; the object owns its pictures and must
// outlive its window (DoModal and the base's destructor see to that).
#include <cstdint>

#include "platform/ui/DialogWindow.h"
#include "platform/ui/Drawing.h"

class SkinnedDialog : public plat::DialogWindow {
public:
    // How the window's labels (static controls) are filled when they ask.
    enum class Labels {
        kOwn,          // the dialog's default: no answer of the skin's
        kTransparent,  // nothing: the label's text stands on what the window painted
        kPicture,      // the background picture, lined up with the window's own painting
    };
    // Where the window goes once it has its size.
    enum class Placement {
        kAsMade,          // where the template put it
        kOnWorkArea,      // in the middle of the work area
        kOverShownOwner,  // in the middle of its owner while that shows, else of the work area
    };
    // Where centring leaves an odd pixel of the free space.
    enum class Centring {
        kEvenMargins,     // right of and below the window
        kMiddleOnMiddle,  // the window's middle on the area's: left of and above it
    };
    struct Skin {
        uint16_t background = 0;  // bitmap resource id; 0: none
        uint16_t mask = 0;        // the shape's own picture; 0: the background is the shape
        bool shaped = false;      // false: the window only takes the picture's size
        Labels labels = Labels::kOwn;
        bool draggable = false;
        Placement placement = Placement::kAsMade;
        Centring centring = Centring::kEvenMargins;
    };

    bool IsMaskLoaded() const { return !m_mask.IsNull(); }
    bool IsBackgroundLoaded() const { return !m_background.IsNull(); }

protected:
    SkinnedDialog(const Skin& skin, plat::HWND owner);

    // Sizes and shapes the window, then places it; a derived window calls it first.
    bool OnInitDialog() override;
    // Painting, the labels' colours and the drag; the rest goes to DefDialogProc.
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    // WM_PAINT: the background at (0, 0) at its size, or the dialog's face without one.
    virtual void Paint(plat::DC& dc);
    // A label's text colour and font, for Labels::kPicture; the mode is transparent already.
    virtual void ColourLabel(plat::DC& dc, plat::HWND label);

    // Takes another background picture and repaints the window.
    void SetBackground(uint16_t id);
    // Places the window in the middle of `area` (screen pixels).
    void CentreIn(const plat::Rect& area);

private:
    void ApplyShape();
    void Place();
    plat::LRESULT OnCtlColor(plat::WPARAM dc, plat::HWND label);

    Skin m_skin;
    plat::Image m_background;
    plat::Image m_mask;
    plat::Brush m_labelBrush;  // the background's pattern for Labels::kPicture, else the null brush
};
