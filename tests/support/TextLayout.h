#pragma once
// Checks a window's text as drawn: every window of the tree is painted afresh off screen and the
// text each label drew is measured where Pango laid it out. Text must stay inside the window that
// draws it (its rectangle, cut to its parents), and no two texts may cover the same pixels.
#include <string>
#include <vector>

#include "platform/ui/DrawnText.h"

namespace velmora::test {

// The non-blank texts drawn when the top-level window and its visible children paint afresh, each
// once; shows the window first when it is hidden. Owning thread of the window.
std::vector<plat::DrawnText> PaintTexts(plat::HWND topLevel);
// The texts alone, in drawing order.
std::vector<std::wstring> TextsOf(const std::vector<plat::DrawnText>& drawn);
// A line for each text that leaves its window and each pair that overlaps; empty when none.
std::vector<std::string> TextLayoutFaults(const std::vector<plat::DrawnText>& texts);

}  // namespace velmora::test
