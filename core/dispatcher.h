// The one entry for everything that comes from outside: every message handler, timer tick and
// creation step runs through Dispatch, which catches whatever escapes and hands it to
// AppException. So no handler needs its own try/catch and none can take the process down.
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "core/app_state.h"
#include "core/error_log.h"

namespace velmora {

// Shows nothing: writes the error with the handler it ended to the error log, releases the mouse
// capture, puts the wallpaper list's background brush back to solid and makes the list repaint
// now. An error inside that repaint comes back here and only resets the brush: the repaint is
// not started again.
void AppException(const DispatchParts& parts, const HandlerName& handler,
                  const std::exception_ptr& error) noexcept;
inline void AppException(AppState& state, const HandlerName& handler,
                         const std::exception_ptr& error) noexcept {
  AppException(state.Dispatcher, handler, error);
}

// For tests: the exception that ended the last handler Dispatch ran on this thread, null when
// that handler returned. Lets a test of "this handler stops here" check which error stopped it.
std::exception_ptr& LastDispatchException() noexcept;

// Runs the commands that RunExclusive held; called by Dispatch when its outermost operation ends.
void RunHeldCommands(const DispatchParts& parts) noexcept;
inline void RunHeldCommands(AppState& state) noexcept { RunHeldCommands(state.Dispatcher); }

// `name` says which handler ended, in the error log.
template <typename Handler>
bool Dispatch(const DispatchParts& parts, const HandlerName& name, Handler&& handler) noexcept {
  parts.gate.Enter();
  bool done = false;
  try {
    std::forward<Handler>(handler)();
    LastDispatchException() = nullptr;
    done = true;
  } catch (...) {
    LastDispatchException() = std::current_exception();
    AppException(parts, name, LastDispatchException());
  }
  if (parts.gate.Leave() && parts.gate.HasHeld()) RunHeldCommands(parts);
  return done;
}

template <typename Handler>
bool Dispatch(AppState& state, const HandlerName& name, Handler&& handler) noexcept {
  return Dispatch(state.Dispatcher, name, std::forward<Handler>(handler));
}

template <typename Handler>
bool Dispatch(AppState& state, Handler&& handler) noexcept {
  return Dispatch(state.Dispatcher, HandlerName(), std::forward<Handler>(handler));
}

// For a command that frees or rebuilds what other operations use: runs it now when no other
// operation is under way, otherwise holds it until the outermost one has returned (see
// OperationGate). Errors of a held command go to AppException like any other handler's.
void RunExclusive(AppState& state, std::function<void()> command);

}  // namespace velmora
