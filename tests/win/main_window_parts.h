// The main window's parts of a test's state, as the program's entry point hands them.
#pragma once

#include "app/main_window.h"

namespace velmora {

// Also binds the dispatcher's view slot to `views.main`, as the composition root does.
inline MainWindow::Parts MainWindowPartsOf(AppState& state, MainWindowViews& views) {
  state.ViewForErrors.Bind(&views.main);
  return {.models = state,
          .thumbnails = state.ImageList,
          .messages = state.Messages,
          .pump = *state.platform.pump,
          .text = *state.platform.text,
          .views = views};
}

}  // namespace velmora
