#include "wallpaper/screen_change_refresh.h"

namespace velmora {

void ScreenChangeRefresh::WMDisplayChange() {
  if (!state_.view) return;
  state_.view->SetTimerEnabled(MainTimer::DisplayChange, false);
  state_.view->SetTimerEnabled(MainTimer::DisplayChange, true);
}

void ScreenChangeRefresh::DisplayChangeTimer() {
  if (state_.view) state_.view->SetTimerEnabled(MainTimer::DisplayChange, false);
  cycle_.RenderAgainForScreen();
}

}  // namespace velmora
