/*
 * Handles what escapes a handler and runs the commands held back meanwhile. Dispatch passes a
 * caught exception to AppException, which logs it before touching the view. Held commands go
 * through Dispatch one by one, so one that throws does not stop the next.
 */
#include "core/dispatcher.h"

#include "base/scope_exit.h"

namespace velmora {

std::exception_ptr& LastDispatchException() noexcept {
  thread_local std::exception_ptr last;
  return last;
}

void RunHeldCommands(const DispatchParts& parts) noexcept {
  OperationGate& gate = parts.gate;
  // Dispatch can call this again as each held command ends; returning here leaves the rest to the
  // loop already running instead of recursing.
  if (gate.Draining()) return;
  gate.SetDraining(true);
  while (gate.HasHeld()) {
    std::function<void()> command = gate.TakeHeld();
    Dispatch(parts, "a held command", command);
  }
  gate.SetDraining(false);
}

bool DispatchGuard::Run(const HandlerName& name, const std::function<void()>& handler) noexcept {
  return Dispatch(parts_, name, handler);
}

bool DispatchGuard::ModalLoopsShouldEnd() const noexcept { return parts_.gate.EndLoops(); }

void RunExclusive(AppState& state, std::function<void()> command) {
  RunExclusive(state.Gate, std::move(command));
}

void AppException(const DispatchParts& parts, const HandlerName& handler,
                  const std::exception_ptr& error) noexcept {
  // The repaint draws the list synchronously; a draw that fails in it comes back here and must
  // not start another repaint.
  thread_local bool repainting = false;
  try {
    parts.errors.Record(handler, DescribeError(error));
    parts.view.ReleaseMouseCapture();
    parts.view.SetWallpaperListBrushSolid(true);
    if (repainting) return;
    repainting = true;
    // Clears the flag even when the repaint throws; left set, it would stop every later error on
    // this thread from repainting.
    const ScopeExit done([] { repainting = false; });
    parts.view.RepaintWallpaperListNow();
  } catch (...) {
  }
}

}  // namespace velmora
