// How a window runs what reaches it: each message goes through a guard, which catches what
// escapes the handler and records it under the handler's name, so the window code needs no
// try/catch and knows nothing of the application behind it.
#pragma once

#include <functional>

#include "core/error_log.h"

namespace velmora {

struct AppState;

class MessageGuard {
 public:
  // Runs `handler`; false when an error ended it (already recorded).
  virtual bool Run(const HandlerName& name, const std::function<void()>& handler) noexcept = 0;
  // Work waits for the program's modal loops to end (see OperationGate::EndLoops).
  virtual bool ModalLoopsShouldEnd() const noexcept = 0;

 protected:
  ~MessageGuard() = default;
};

// The guard the program's windows use: Dispatch over the state.
class DispatchGuard final : public MessageGuard {
 public:
  explicit DispatchGuard(AppState& state) : state_(state) {}
  bool Run(const HandlerName& name, const std::function<void()>& handler) noexcept override;
  bool ModalLoopsShouldEnd() const noexcept override;

 private:
  AppState& state_;
};

}  // namespace velmora
