#include "app/application_window.h"

#include "ui/window_classes.h"

namespace velmora {

void ApplicationWindow::Create(const std::string& title) {
  RegisterClassOnce(kApplicationClass, nullptr);
  BaseWindow::Create(kApplicationClass, WS_EX_TOOLWINDOW, WS_POPUP | WS_SYSMENU, title.c_str(),
                     {0, 0, 0, 0}, nullptr);
}

}  // namespace velmora
