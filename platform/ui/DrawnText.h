#pragma once
// For tests that check a window's text: what each DrawText drew and where. Boxes are in pixels of
// the DC's target image (the top-level window's image for a window's DC) and are those of the
// laid-out text before any clipping, so text cut off by its rectangle or window shows as leaving it.
#include <functional>
#include <string>

#include "platform/ui/Window.h"

namespace plat {

struct DrawnText {
    std::wstring text;
    Rect ink;      // the pixels the glyphs cover
    Rect logical;  // the text's advance and line height
    Rect area;     // the part of the target the DC paints: the painted window's visible part
};

// Calls `observer` on the drawing thread after each DrawText that draws (not DT_CALCRECT);
// nullptr stops it. The observer must not draw.
void SetDrawnTextObserver(std::function<void(const DrawnText&)> observer);

}  // namespace plat
