// `TSearch`'s window: borderless, shown modally once per scanned folder, with the folder being
// searched and "Cancel". Created hidden at start-up and reused for the whole run.
//
// A showing posts itself a message that runs TSearch::FormActivate inside the modal loop, so the
// scan starts once the window is up. Escape, Alt+F4 and the button all mean "Cancel".
#pragma once

#include "core/message_guard.h"
#include "platform/win32/scoped_handle.h"
#include "search/search_form.h"
#include "ui/base_window.h"
#include "ui/control_layout.h"

namespace velmora {

enum SearchControlId : int {
  kIdSearchLabel = 1001,   // `lab`
  kIdSearchCancel = 1002,  // `LMDButton1`
};

class SearchWindow : public DialogWindow, public SearchView {
 public:
  SearchWindow(MessageGuard& messages, Win32MessagePump& pump, TSearch& search);
  ~SearchWindow() override;
  // Creates the window hidden, owned by `owner`. Throws PlatformError.
  void Create(HWND owner);

  HWND Control(int id) const { return ::GetDlgItem(Handle(), id); }

  // SearchView
  int ShowModal() override;
  void SetLabText(const std::string& text) override;
  void SetTimer1Enabled(bool enabled) override;
  void Close(int result) override { EndModal(result); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DpiChanged() override;

 private:
  TSearch& search_;
  ControlLayout layout_;
  bool activatePending_ = false;
};

}  // namespace velmora
