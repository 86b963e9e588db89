#include "settings/options_window.h"

#include "app/window_classes.h"

namespace velmora {

namespace {

constexpr int kClientWidth = 506, kClientHeight = 190;

class OptionsWindow : public DialogWindow {
 public:
  OptionsWindow(AppState& state, Win32MessagePump& pump) : DialogWindow(state, pump) {}
  ~OptionsWindow() override { Destroy(); }

  void Create(HWND owner) {
    RegisterClassOnce(kOptionsClass, ::GetSysColorBrush(COLOR_BTNFACE));
    DialogWindow::Create(kOptionsClass, WS_EX_CONTROLPARENT,
                         WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, "Velmora Options", {0, 0, 0, 0},
                         owner);
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        SetClientSize(kClientWidth, kClientHeight);
        CenterOnDesktop();
        return 0;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) EndModal(kModalCancel);
        return 0;
    }
    return DialogWindow::HandleMessage(message, wParam, lParam);
  }
  void DpiChanged() override { SetClientSize(kClientWidth, kClientHeight); }
};

}  // namespace

std::unique_ptr<DialogWindow> CreateOptionsWindow(AppState& state, Win32MessagePump& pump,
                                                  HWND owner) {
  auto window = std::make_unique<OptionsWindow>(state, pump);
  window->Create(owner);
  return window;
}

}  // namespace velmora
