// A window of the program that is shown modally (TAbout, TOptions, TSearch), as the logic
// reaches it. Implemented by the Win32 windows (ui/base_window.h) and by tests' fakes.
#pragma once

namespace velmora {

inline constexpr int kModalCancel = 2;  // the result when the window was closed by its frame

class ModalForm {
 public:
  virtual ~ModalForm() = default;
  // Shows the window and returns its result once it closes; meanwhile the program's other
  // windows take no input, but the tray icon and its menu still work. A request while the
  // window is shown already has no effect and returns 0. The end of the run loop ends it too.
  virtual int ShowModal() = 0;
};

}  // namespace velmora
