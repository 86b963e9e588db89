// System-wide hot keys of the process. Register and Unregister are called on the UI thread; a
// press arrives as a message through that thread's message loop (modal loops included) and runs
// the `pressed` function given at registration, on the same thread.
#pragma once

#include <cstdint>
#include <functional>

namespace velmora {

// The system's modifier bits of a hot key.
inline constexpr std::uint32_t kModAlt = 1;
inline constexpr std::uint32_t kModControl = 2;
inline constexpr std::uint32_t kModShift = 4;
// One press is one notification, however long the keys are held. The system matches
// combinations without it.
inline constexpr std::uint32_t kModNoRepeat = 0x4000;

class HotKeys {
 public:
  virtual ~HotKeys() = default;
  // false when the system refuses the combination (another program holds it). An id must be
  // unregistered before it is registered again.
  virtual bool Register(int id, std::uint32_t modifiers, std::uint32_t virtualKey,
                        std::function<void()> pressed) = 0;
  // Does nothing for an id that is not registered.
  virtual void Unregister(int id) = 0;
};

}  // namespace velmora
