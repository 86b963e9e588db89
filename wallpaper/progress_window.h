// `TProgress`, the wallpaper-loading progress window: borderless, always on top, centred, with
// "Loading..." and a bar from 0 to 100. Created hidden at start-up and kept for the whole run;
// the change cycle shows it while a picture loads.
#pragma once

#include "core/message_guard.h"
#include "platform/win32/scoped_handle.h"
#include "ui/base_window.h"
#include "ui/control_layout.h"
#include "wallpaper/progress_view.h"

namespace velmora {

enum ProgressControlId : int {
  kIdProgressLabel = 1001,  // `Label1`
  kIdProgressBar = 1002,    // `ProgressBar`
};

class ProgressWindow : public BaseWindow, public ProgressView {
 public:
  explicit ProgressWindow(MessageGuard& guard) : BaseWindow(guard) {}
  ~ProgressWindow() override { Destroy(); }
  // Creates the window hidden, owned by `owner`. Throws PlatformError.
  void Create(HWND owner);

  HWND Control(int id) const { return ::GetDlgItem(Handle(), id); }
  // ProgressView. Shown, the window comes in front of the others without taking the focus.
  void ShowProgress() override;
  void RepaintProgressNow() override;
  void SetProgressPosition(std::uint8_t percentDone) override;
  void HideProgress() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DpiChanged() override;

 private:
  ControlLayout layout_;
};

}  // namespace velmora
