#include "wallpaper/screen_change_refresh.h"

#include "wallpaper/change_scheduler.h"

namespace velmora {

void ScreenChangeRefresh::DisplayChanged() {
  view_.SetTimerEnabled(MainTimer::DisplayChange, false);
  view_.SetTimerEnabled(MainTimer::DisplayChange, true);
}

void ScreenChangeRefresh::DisplayChangesSettled() {
  // The timer keeps running, so the render comes within a tick of the full-screen program's end.
  if (ChangesWaitForTheUser(desktop_)) return;
  view_.SetTimerEnabled(MainTimer::DisplayChange, false);
  cycle_.RenderAgainForScreen();
}

}  // namespace velmora
