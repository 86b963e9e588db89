// Answers ShowInstanceMessage in every message loop of the UI thread. The program's own loops
// see it through their filter, but the loops of system dialogs (the open-picture dialog, the
// folder browser, message boxes) hand it straight to the window it was posted to, where nothing
// answers it: a thread hook sees every message as any loop takes it from the queue.
//
// Life: one at a time, on the UI thread, from the main window's creation until the run loop ends.
#pragma once

#include <windows.h>

#include <functional>

namespace velmora {

class ShowInstanceHook {
 public:
  // `show` runs for each show request taken from the queue; the message itself becomes WM_NULL.
  explicit ShowInstanceHook(std::function<void()> show);
  ~ShowInstanceHook();
  ShowInstanceHook(const ShowInstanceHook&) = delete;
  ShowInstanceHook& operator=(const ShowInstanceHook&) = delete;

  bool Installed() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam);

  std::function<void()> show_;
  HHOOK hook_ = nullptr;
};

}  // namespace velmora
