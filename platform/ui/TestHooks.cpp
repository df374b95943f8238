/*
 * Answers modal boxes by posting a click to the centre of a chosen child control from the modal
 * hook.
 */
#include "platform/ui/TestHooks.h"

namespace plat {

void AnswerModalsWithClick(uint32_t controlId) {
    SetModalHook([controlId](HWND box) {
        if (HWND control = GetDlgItem(box, controlId)) {
            Rect r = GetClientRect(control);
            PostClick(control, Point{r.Width() / 2, r.Height() / 2});
        }
    });
}

void ClearModalAnswers() {
    SetModalHook(nullptr);
}

}  // namespace plat
