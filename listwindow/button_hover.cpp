/*
 * Moves the highlight from button to button, repainting the old and the new one when it changes.
 */
#include "listwindow/button_hover.h"

namespace velmora {

void ButtonHover::MouseOverControl(int sender, bool isButton) {
  if (sender == hotButton_) return;
  const int previous = hotButton_;
  // Set before the repaints, so a view that asks Lit while painting gets the new state.
  hotButton_ = isButton ? sender : 0;
  if (view_) {
    if (previous) view_->RepaintButton(previous);
    if (hotButton_) view_->RepaintButton(hotButton_);
  }
  main_.SetTimerEnabled(MainTimer::Timer1, hotButton_ != 0);
}

void ButtonHover::EndHoverOutside() {
  if (!view_) return;
  const ScreenPoint p = view_->CursorPos();
  const ScreenBounds b = view_->MainWindowBounds();
  if (p.x < b.left || p.x > b.left + b.width || p.y < b.top || p.y > b.top + b.height)
    MouseOverControl(0, false);
}

}  // namespace velmora
