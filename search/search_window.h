// `TSearch`, the folder-scan window: borderless, shown modally once per scanned folder, with the
// folder being searched and "Cancel". Created hidden at start-up and reused for the whole run.
#pragma once

#include "platform/win32/scoped_handle.h"
#include "ui/base_window.h"

namespace velmora {

enum SearchControlId : int {
  kIdSearchLabel = 1001,   // `lab`
  kIdSearchCancel = 1002,  // `LMDButton1`
};

class SearchWindow : public DialogWindow {
 public:
  SearchWindow(AppState& state, Win32MessagePump& pump) : DialogWindow(state, pump) {}
  ~SearchWindow() override { Destroy(); }
  // Creates the window hidden, owned by `owner`. Throws PlatformError.
  void Create(HWND owner);

  HWND Control(int id) const { return ::GetDlgItem(Handle(), id); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DpiChanged() override;

 private:
  ScopedFont labelFont_, buttonFont_;
};

}  // namespace velmora
