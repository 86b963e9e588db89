// How a window runs what reaches it: each message goes through a guard, which catches what
// escapes the handler and records it under the handler's name, so the window code needs no
// try/catch and knows nothing of the application behind it.
#pragma once

#include <functional>

#include "core/error_log.h"
#include "core/main_form_view.h"
#include "core/operation_gate.h"

namespace velmora {

// What the dispatcher works with: the gate of the operations under way, the log of what they
// swallowed and the main window's view, put right after an error (it does nothing before the
// window exists). Each outlives whoever holds the parts.
struct DispatchParts {
  OperationGate& gate;
  ErrorLog& errors;
  MainFormView& view;
};

class MessageGuard {
 public:
  // Runs `handler`; false when an error ended it (already recorded).
  virtual bool Run(const HandlerName& name, const std::function<void()>& handler) noexcept = 0;
  // Work waits for the program's modal loops to end (see OperationGate::EndLoops).
  virtual bool ModalLoopsShouldEnd() const noexcept = 0;

 protected:
  ~MessageGuard() = default;
};

// The guard the program's windows use: Dispatch over the parts.
class DispatchGuard final : public MessageGuard {
 public:
  explicit DispatchGuard(const DispatchParts& parts) : parts_(parts) {}
  bool Run(const HandlerName& name, const std::function<void()>& handler) noexcept override;
  bool ModalLoopsShouldEnd() const noexcept override;

 private:
  DispatchParts parts_;
};

}  // namespace velmora
