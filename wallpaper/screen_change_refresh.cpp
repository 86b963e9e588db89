#include "wallpaper/screen_change_refresh.h"

#include "wallpaper/change_scheduler.h"

namespace velmora {

void ScreenChangeRefresh::WMDisplayChange() {
  if (!state_.view) return;
  state_.view->SetTimerEnabled(MainTimer::DisplayChange, false);
  state_.view->SetTimerEnabled(MainTimer::DisplayChange, true);
}

void ScreenChangeRefresh::DisplayChangeTimer() {
  // The timer keeps running, so the render comes within a tick of the full-screen program's end.
  if (ChangesWaitForTheUser(*state_.platform.desktop)) return;
  if (state_.view) state_.view->SetTimerEnabled(MainTimer::DisplayChange, false);
  cycle_.RenderAgainForScreen();
}

}  // namespace velmora
