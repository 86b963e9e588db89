#include "app/startup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/path.h"

namespace velmora {

std::string AppTitleFromModulePath(const std::string& modulePath, TextCompare& text) {
  std::string name(SplitPath(modulePath).name);
  name = name.substr(0, name.find('.'));
  if (name.size() > 1) name = name.substr(0, 1) + text.LowerCase(name.substr(1));
  return name;
}

std::string InstanceLockName(const std::string& appWindowClass, const std::string& appWindowTitle) {
  // 64-bit FNV-1a: the same in every build, so copies of different builds still meet.
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::string* text : {&appWindowClass, &appWindowTitle}) {
    for (const char c : *text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    hash *= 1099511628211ull;  // a NUL after each text, which neither can hold
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("Local\\Velmora.Instance.") + digits;
}

bool StartsHidden(int argc, const char* const* argv) {
  return argc > 1 && argv[1] && std::strcmp(argv[1], "startup") == 0;
}

InstanceCheck CheckForRunningInstance(Platform& platform, const std::string& appWindowClass,
                                      const std::string& appWindowTitle,
                                      const std::function<WindowHandle()>& createAppWindow) {
  Windowing& windowing = *platform.windowing;
  InstanceCheck check;
  // Without the guard, two copies started together can each see the other's window and both
  // end. A copy that hangs while holding it delays the next start by the timeout only. A guard
  // that cannot be made leaves the check unguarded, never skipped.
  try {
    check.Guard =
        platform.system->AcquireNamedLock(InstanceLockName(appWindowClass, appWindowTitle), 10000);
  } catch (const PlatformError&) {
    check.Guard.reset();
  }
  const WindowHandle ownAppWindow = createAppWindow();
  if (!ownAppWindow) return check;
  check.OwnAppWindow = ownAppWindow;
  check.AppWindowTitle = windowing.TitleOf(ownAppWindow);
  check.AppWindowClass = windowing.ClassNameOf(ownAppWindow);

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
