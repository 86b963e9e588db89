// The hover highlight of the main window's command buttons: the button under the mouse is
// painted light green (`HotButton`) until the mouse moves over another control of the window or
// leaves the window. Controls are named by their ids; 0 is none.
//
// Life: made by the composition root over the main window's view (which does nothing until the
// window binds it); the main window sets the hover view once its controls exist and clears it
// before they go. Timer1 runs only while a button is lit, so the idle program is not
// woken. UI thread only.
#pragma once

#include "core/main_form_view.h"

namespace velmora {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};
struct ScreenBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class HoverView {
 public:
  virtual ~HoverView() = default;
  // The button is painted again in its colour now (lit or not).
  virtual void RepaintButton(int id) = 0;
  virtual ScreenPoint CursorPos() const = 0;
  // The main window itself, frame included, in screen pixels.
  virtual ScreenBounds MainWindowBounds() const = 0;
};

class ButtonHover {
 public:
  // Timer1 is switched through `main`, which outlives the object.
  explicit ButtonHover(MainFormView& main) : main_(main) {}
  void SetView(HoverView* view) { view_ = view; }  // non-owning

  // The mouse moved over control `sender` (0: none), a command button when `isButton`.
  void MouseOverControl(int sender, bool isButton);  // `LMDButton4MouseMove`
  // Ends the highlight once the mouse is outside the main window.
  void EndHoverOutside();  // `Timer1Timer`

  int HotButton() const { return hotButton_; }
  bool Lit(int id) const { return id != 0 && id == hotButton_; }

 private:
  MainFormView& main_;
  HoverView* view_ = nullptr;
  int hotButton_ = 0;
};

}  // namespace velmora
