#include "app/startup.h"

#include <cstring>

#include "base/path.h"

namespace velmora {

std::string AppTitleFromModulePath(const std::string& modulePath, TextCompare& text) {
  std::string name(SplitPath(modulePath).name);
  name = name.substr(0, name.find('.'));
  if (name.size() > 1) name = name.substr(0, 1) + text.LowerCase(name.substr(1));
  return name;
}

bool StartsHidden(int argc, const char* const* argv) {
  return argc > 1 && argv[1] && std::strcmp(argv[1], "startup") == 0;
}

InstanceCheck CheckForRunningInstance(Platform& platform, WindowHandle ownAppWindow) {
  Windowing& windowing = *platform.windowing;
  InstanceCheck check;
  check.AppWindowTitle = windowing.TitleOf(ownAppWindow);
  check.AppWindowClass = windowing.ClassNameOf(ownAppWindow);
  // Without the guard, two copies started together can each see the other's window and both
  // end. A copy that hangs while holding it delays the next start by the timeout only.
  check.Guard = platform.system->AcquireNamedLock(
      "Local\\Velmora.Instance." + check.AppWindowClass + "." + check.AppWindowTitle, 10000);

  windowing.EnumTopLevelWindows([&](WindowHandle window) {
    const std::string className = windowing.ClassNameOf(window);
    if (className.empty() || className != check.AppWindowClass) return;
    const std::string title = windowing.TitleOf(window);
    if (title.empty() || title != check.AppWindowTitle) return;
    ++check.InstanceCount;
    if (window != ownAppWindow) check.OtherInstanceWindow = window;
  });

  if (check.InstanceCount > 1) {
    const WindowHandle target = windowing.LastActivePopupOf(check.OtherInstanceWindow);
    windowing.BringToTop(check.OtherInstanceWindow);
    windowing.Post(target, ShowInstanceMessage, 0, 0);
    check.HandedOff = true;
  }
  return check;
}

}  // namespace velmora
