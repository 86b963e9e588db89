#include "app/show_instance_window.h"

#include "app/startup.h"

namespace velmora {

namespace {
ShowInstanceHook* current = nullptr;  // hook procedures carry no context
}  // namespace

ShowInstanceHook::ShowInstanceHook(std::function<void()> show) : show_(std::move(show)) {
  if (current) return;  // one at a time; a second one stays uninstalled
  hook_ = ::SetWindowsHookExA(WH_GETMESSAGE, Proc, nullptr, ::GetCurrentThreadId());
  if (hook_) current = this;
}

ShowInstanceHook::~ShowInstanceHook() {
  if (!hook_) return;
  ::UnhookWindowsHookEx(hook_);
  current = nullptr;
}

LRESULT CALLBACK ShowInstanceHook::Proc(int code, WPARAM wParam, LPARAM lParam) {
  auto* message = reinterpret_cast<MSG*>(lParam);
  // Only when a loop removes it: a peek that leaves it in the queue would answer it twice.
  if (code == HC_ACTION && wParam == PM_REMOVE && message->message == ShowInstanceMessage &&
      current) {
    message->message = WM_NULL;
    if (current->show_) current->show_();
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace velmora
