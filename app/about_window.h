// `TAbout`, the About box: the product's name as a picture, the version, and "Close". Created
// hidden at start-up and shown modally by the main window's "About" and the tray menu.
#pragma once

#include "core/message_guard.h"
#include "platform/win32/scoped_handle.h"
#include "ui/base_window.h"
#include "ui/control_layout.h"

namespace velmora {

enum AboutControlId : int { kIdAboutClose = 1001 };  // `LMDButton1`

class AboutWindow : public DialogWindow {
 public:
  AboutWindow(MessageGuard& messages, Win32MessagePump& pump) : DialogWindow(messages, pump) {}
  ~AboutWindow() override { Destroy(); }
  // Creates the box hidden, owned by `owner`. Throws PlatformError.
  void Create(HWND owner);

  // "Close": ends the modal showing.
  void LMDButton1Click();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DpiChanged() override;

 private:
  void MakeFonts();
  void Paint();

  ControlLayout layout_;
  ScopedFont nameFont_;  // sized to fit the name picture
  ScopedBrush background_;
};

}  // namespace velmora
