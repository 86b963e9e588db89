// The one entry for everything that comes from outside: every message handler, timer tick and
// creation step runs through Dispatch, which catches whatever escapes and hands it to
// AppException. So no handler needs its own try/catch and none can take the process down.
#pragma once

#include <exception>
#include <utility>

#include "core/app_state.h"

namespace velmora {

// Shows nothing and records nothing: releases the mouse capture, puts the wallpaper list's
// background brush back to solid and makes the list repaint now.
void AppException(AppState& state) noexcept;

// For tests: the exception that ended the last handler Dispatch ran on this thread, null when
// that handler returned. Lets a test of "this handler stops here" check which error stopped it.
std::exception_ptr& LastDispatchException() noexcept;

template <typename Handler>
bool Dispatch(AppState& state, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
    LastDispatchException() = nullptr;
    return true;
  } catch (...) {
    LastDispatchException() = std::current_exception();
    AppException(state);
    return false;
  }
}

}  // namespace velmora
