#include "core/dispatcher.h"

namespace velmora {

void AppException(AppState& state) noexcept {
  try {
    if (!state.view) return;
    state.view->ReleaseMouseCapture();
    state.view->SetWallpaperListBrushSolid(true);
    state.view->RepaintWallpaperListNow();
  } catch (...) {
  }
}

}  // namespace velmora
