#include "core/dispatcher.h"

#include "base/scope_exit.h"

namespace velmora {

std::exception_ptr& LastDispatchException() noexcept {
  thread_local std::exception_ptr last;
  return last;
}

void RunHeldCommands(AppState& state) noexcept {
  OperationGate& gate = state.Gate;
  if (gate.Draining()) return;
  gate.SetDraining(true);
  while (gate.HasHeld()) {
    std::function<void()> command = gate.TakeHeld();
    Dispatch(state, "a held command", command);
  }
  gate.SetDraining(false);
}

bool DispatchGuard::Run(const HandlerName& name, const std::function<void()>& handler) noexcept {
  return Dispatch(state_, name, handler);
}

bool DispatchGuard::ModalLoopsShouldEnd() const noexcept { return state_.Gate.EndLoops(); }

void RunExclusive(AppState& state, std::function<void()> command) {
  RunExclusive(state.Gate, std::move(command));
}

void AppException(AppState& state, const HandlerName& handler,
                  const std::exception_ptr& error) noexcept {
  // The repaint draws the list synchronously; a draw that fails in it comes back here and must
  // not start another repaint.
  thread_local bool repainting = false;
  try {
    state.Errors.Record(handler, DescribeError(error));
    if (!state.view) return;
    state.view->ReleaseMouseCapture();
    state.view->SetWallpaperListBrushSolid(true);
    if (repainting) return;
    repainting = true;
    const ScopeExit done([] { repainting = false; });
    state.view->RepaintWallpaperListNow();
  } catch (...) {
  }
}

}  // namespace velmora
