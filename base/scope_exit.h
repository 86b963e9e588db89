// Runs a function when the scope ends, by a return or by an error: the one guard for the "put it
// back at the end" steps (an update bracket, a flag, a timer to restart) that need no type of
// their own. The function must not throw.
#pragma once

#include <utility>

namespace velmora {

template <typename Function>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Function function) : function_(std::move(function)) {}
  ~ScopeExit() { function_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Function function_;
};

}  // namespace velmora
