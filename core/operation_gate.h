// Keeps the operations that free or rebuild what another one uses (the shutdown sequence, a
// collection switch, New, Delete, Refresh) out of the nested message waits of a running
// operation. Dispatch counts the operations under way; RunExclusive runs its command at once when
// it is the only one, and otherwise holds it: the held commands run in arrival order, each
// through Dispatch, as soon as the outermost operation returns. UI thread only.
#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace velmora {

class OperationGate {
 public:
  // Around every dispatched handler. Leave is true when the outermost operation ended.
  void Enter() noexcept { ++depth_; }
  bool Leave() noexcept { return --depth_ == 0; }
  // More than the one operation that asks is under way: an exclusive command must wait.
  bool Nested() const noexcept { return depth_ > 1; }
  int Depth() const noexcept { return depth_; }

  void Hold(std::function<void()> command) { held_.push_back(std::move(command)); }
  bool HasHeld() const noexcept { return !held_.empty(); }
  std::function<void()> TakeHeld() {
    std::function<void()> command = std::move(held_.front());
    held_.pop_front();
    return command;
  }
  bool Draining() const noexcept { return draining_; }
  void SetDraining(bool on) noexcept { draining_ = on; }

  // A modal window of the program's own whose opener does nothing after it returns: its loop is
  // a top level of its own, so Exit from the tray menu still closes the program at once. Only the
  // opener is discounted: a modal window opened inside another operation's wait still counts that
  // operation, so what the window's loop holds waits for it (the loop ends when it holds one).
  class TopLevelLoop {
   public:
    explicit TopLevelLoop(OperationGate& gate) noexcept : gate_(gate), saved_(gate.depth_) {
      if (gate_.depth_ > 0) --gate_.depth_;
      nested_ = gate_.depth_ > 0;
      if (nested_) ++gate_.nestedLoops_;
    }
    ~TopLevelLoop() {
      if (nested_) --gate_.nestedLoops_;
      gate_.depth_ = saved_;
    }
    TopLevelLoop(const TopLevelLoop&) = delete;
    TopLevelLoop& operator=(const TopLevelLoop&) = delete;

   private:
    OperationGate& gate_;
    int saved_;
    bool nested_ = false;
  };
  // A held command waits for an operation that a top-level loop runs inside: the modal windows'
  // loops end, so that the operation can return and the command run.
  bool EndLoops() const noexcept { return nestedLoops_ > 0 && HasHeld(); }

 private:
  int depth_ = 0;
  int nestedLoops_ = 0;
  bool draining_ = false;
  std::deque<std::function<void()>> held_;
};

// For a command that frees or rebuilds what other operations use: runs it now when no other
// operation is under way, otherwise holds it until the outermost one has returned.
inline void RunExclusive(OperationGate& gate, std::function<void()> command) {
  if (gate.Nested()) {
    gate.Hold(std::move(command));
    return;
  }
  command();
}

}  // namespace velmora
