// "Let pending messages run": long operations call this between steps so the user interface
// stays alive. Any handler of the program can run inside the call (re-entrancy).
#pragma once

namespace velmora {

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Handles every message waiting in the thread's queue, then returns.
  virtual void ProcessPendingMessages() = 0;
};

}  // namespace velmora
