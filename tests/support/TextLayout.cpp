/*
 * Forces one full repaint of a window tree, records each text drawn in it, and reports where those
 * texts sit wrongly. PaintTexts does the recording through the platform's drawn-text observer and
 * returns a plain vector; TextsOf and TextLayoutFaults work on that vector alone and never touch
 * the window again. Rectangles count their right and bottom edges as outside, and every test here
 * keeps to that.
 */
#include "tests/support/TextLayout.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/ui/WindowTree.h"

namespace velmora::test {
namespace {

bool IsEmpty(const plat::Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool Inside(const plat::Rect& inner, const plat::Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Strict comparison lets texts touch: spans 0 to 10 and 10 to 20 give 10 < 10, which is no
// overlap.
bool Overlap(const plat::Rect& a, const plat::Rect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool SameRect(const plat::Rect& a, const plat::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Box(const plat::Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")";
}

std::string Describe(const plat::DrawnText& text) {
    return "\"" + plat::WideToUtf8(text.text) + "\" " + Box(text.ink);
}

// Invalidates the children one by one, all the way down, so that each window draws its own text
// again.
void InvalidateTree(plat::HWND window) {
    plat::InvalidateRect(window, nullptr);
    for (plat::HWND child : plat::GetChildren(window)) {
        InvalidateTree(child);
    }
}

}  // namespace

std::vector<plat::DrawnText> PaintTexts(plat::HWND topLevel) {
    if (!plat::HasVisibleStyle(topLevel)) {
        plat::ShowWindow(topLevel, plat::SW_SHOW);
    }
    // Paints already pending run out here, before the observer is set, so they are not recorded.
    plat::RunUntilIdle();
    std::vector<plat::DrawnText> texts;
    plat::SetDrawnTextObserver([&texts](const plat::DrawnText& drawn) {
        // A window may paint more than once; the same text at the same place counts once, while
        // equal texts at different places both stay.
        const bool repeated = std::any_of(texts.begin(), texts.end(), [&drawn](const plat::DrawnText& t) {
            return t.text == drawn.text && SameRect(t.ink, drawn.ink);
        });
        // A window wholly outside its parent shows nothing.
        if (!IsEmpty(drawn.ink) && !IsEmpty(drawn.area) && !repeated) {
            texts.push_back(drawn);
        }
    });
    InvalidateTree(topLevel);
    plat::RunUntilIdle();
    // The observer holds a reference to the local `texts`, so it must be gone before this function
    // returns.
    plat::SetDrawnTextObserver(nullptr);
    return texts;
}

std::vector<std::wstring> TextsOf(const std::vector<plat::DrawnText>& drawn) {
    std::vector<std::wstring> texts;
    for (const plat::DrawnText& text : drawn) {
        texts.push_back(text.text);
    }
    return texts;
}

std::vector<std::string> TextLayoutFaults(const std::vector<plat::DrawnText>& texts) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < texts.size(); ++i) {
        const plat::DrawnText& text = texts[i];
        if (!Inside(text.ink, text.area)) {
            faults.push_back(Describe(text) + " leaves its window " + Box(text.area));
        }
        // Starting after `i` reports a pair once and never compares a text with itself.
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (Overlap(text.ink, texts[j].ink)) {
                faults.push_back(Describe(text) + " overlaps " + Describe(texts[j]));
            }
        }
    }
    return faults;
}

}  // namespace velmora::test
