/*
 * Makes a picture button in two steps: first a window with an empty rectangle, then a setup that
 * sizes it, hands it its pictures and shows it.
 */
#include "skin/SkinButtons.h"

#include "platform/ui/Image.h"

using namespace plat;

std::unique_ptr<CxSkinButton> CreateSkinButton(HWND parent, uint32_t id, int x, int y,
                                               const std::wstring& commandName, const std::wstring& url,
                                               uint16_t normal, uint16_t pressed, uint16_t disabled,
                                               uint16_t mask, bool checkBox) {
    auto button = std::make_unique<CxSkinButton>();
    const uint32_t style = WS_CHILD | WS_VISIBLE | (checkBox ? BS_AUTOCHECKBOX : 0u);
    // The size is not known before the normal picture is loaded, so the window starts empty and
    // SetupSkinButton moves it.
    if (!button->Create(parent, id, Rect{}, style)) {
        return nullptr;
    }
    button->SetCommandName(commandName);
    button->SetUrl(url);
    SetupSkinButton(*button, normal, pressed, normal, disabled, mask, x, y);
    return button;
}

bool SetupSkinButton(CxSkinButton& button, uint16_t normal, uint16_t pressed, uint16_t hover,
                     uint16_t disabled, uint16_t mask, int x, int y) {
    if (normal == 0 || pressed == 0) {
        return false;
    }
    // Loaded here for its size: a 30 × 20 picture at (5, 7) gives the rectangle 5, 7, 35, 27.
    const Image picture = Image::LoadResource(normal);
    MoveWindow(button.GetSafeHwnd(), Rect{x, y, x + picture.Width(), y + picture.Height()}, true);
    button.LoadSkinBitmaps(normal, pressed, hover, disabled, mask);
    ShowWindow(button.GetSafeHwnd(), SW_SHOWNORMAL);
    return true;
}
