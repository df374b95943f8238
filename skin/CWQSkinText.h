#pragma once
// The transparent text label of the installer and the uninstaller: its own colour, font and
// centring, drawn over whatever its parent painted beneath it, never erasing. A label named
// "url" is a link: a click reaches the parent as the static control's click notification
// (WM_COMMAND, STN_CLICKED, the label's id) and the parent opens the label's URL.
//
// The object and its window live on the owner window's thread. The object owns its texts; it
// must outlive its window or be destroyed first (it then destroys the window).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ControlWindow.h"

class CWQSkinText : public plat::ControlWindow {
public:
    CWQSkinText();

    // The static control's Create with an empty window text: WS_CHILD | WS_VISIBLE | SS_NOTIFY.
    bool Create(plat::HWND parent, uint32_t id, const plat::Rect& rect);
    // The label whose window this is; nullptr for any other window. Any thread.
    static CWQSkinText* FromHandle(plat::HWND hwnd);

    void SetText(const std::wstring& text);
    void SetVCenter();
    void SetHCenter();
    // Asks the parent to repaint the area under the label (shrunk by 2 pixels on every side),
    // which repaints the label over it.
    void RedrawInParent();
    // The whole text as one line in the label's font, measured on the label's drawing context.
    virtual plat::Size GetTextSize();
    // Whether `text`, wrapped at the label's width in its font as the label draws it, fits inside
    // the label.
    bool FitsText(const std::wstring& text);

    const std::wstring& GetText() const { return m_text; }
    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetUrl() const { return m_url; }
    plat::COLORREF GetColour() const { return m_colour; }
    bool IsVCentred() const { return m_vCenter != 0; }
    bool IsHCentred() const { return m_hCenter != 0; }

private:
    friend std::unique_ptr<CWQSkinText> CreateSkinText(plat::HWND, uint32_t, const std::wstring&, int, int,
                                                       int, int, plat::COLORREF, int32_t, int32_t,
                                                       const std::wstring&, const std::wstring&,
                                                       const std::wstring&);

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void OnPaint();
    plat::Font MakeFont() const;

    plat::COLORREF m_colour;
    std::wstring m_text;
    int32_t m_fontHeight = 20;
    int32_t m_fontWeight = 400;
    std::wstring m_face;
    uint32_t m_vCenter = 0;
    uint32_t m_hCenter = 0;
    std::wstring m_name;
    std::wstring m_url;
};

// Makes a label of `parent` at (x, y): stores the look, name and URL, creates the window, turns
// vertical centring on, and sizes it to `width` × `height`, or to GetTextSize when both are 0 or
// less; then shows it. nullptr when no window could be made. Every label of the installer and
// the uninstaller is made here.
std::unique_ptr<CWQSkinText> CreateSkinText(plat::HWND parent, uint32_t id, const std::wstring& text, int x,
                                            int y, int width, int height, plat::COLORREF colour,
                                            int32_t fontHeight, int32_t fontWeight, const std::wstring& face,
                                            const std::wstring& name, const std::wstring& url);
