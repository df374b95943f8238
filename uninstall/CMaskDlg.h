#pragma once
// The base of the uninstaller's skinned windows: a dialog shaped by a mask picture (pure white
// is outside) and painted with a background picture, each named by the derived window. Static
// controls on it are transparent. Without a mask the window keeps its template size and stays
// rectangular; without a background it paints the dialog's plain face.
//
// The object and its window live on the thread that runs it; the object must outlive its window
// (DoModal and the base's destructor see to that). The object owns its pictures.
#include <cstdint>

#include "platform/ui/DialogWindow.h"

class CMaskDlg : public plat::DialogWindow {
public:
    bool IsMaskLoaded() const { return m_maskLoaded != 0; }
    bool IsBackgroundLoaded() const { return m_backgroundLoaded != 0; }

protected:
    CMaskDlg(plat::DialogTemplate dialog, plat::HWND owner);

    plat::DialogTemplate GetTemplate() const override { return m_template; }
    bool OnInitDialog() override;
    virtual uint32_t GetMaskBitmapId() const = 0;
    virtual uint32_t GetBackgroundBitmapId() const = 0;
    // The derived window's messages; what it does not handle goes to CMaskDlg::WindowProc.
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void CreateMaskRegion();
    void OnPaint();
    plat::LRESULT OnCtlColor(plat::WPARAM dc);

    plat::DialogTemplate m_template;
    plat::Image m_mask;
    plat::Image m_background;
    int32_t m_maskLoaded = 0;
    int32_t m_backgroundLoaded = 0;
};
