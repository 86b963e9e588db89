// The main window's parts of a test's state, as the program's entry point hands them.
#pragma once

#include "app/main_window.h"

namespace velmora {

// Also points the state's view at `views.main`, as the composition root does, for the
// subsystems that reach the window through the state.
inline MainWindow::Parts MainWindowPartsOf(AppState& state, MainWindowViews& views) {
  state.view = &views.main;
  return {.models = state,
          .thumbnails = state.ImageList,
          .messages = state.Messages,
          .pump = *state.platform.pump,
          .text = *state.platform.text,
          .views = views};
}

}  // namespace velmora
