#include "core/dispatcher.h"

namespace velmora {

std::exception_ptr& LastDispatchException() noexcept {
  thread_local std::exception_ptr last;
  return last;
}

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
