// `LMDGlobalHotKey1`: one system-wide hot key of the process with two properties, active
// (initially on) and shortcut (initially 0). The combination is registered with the system exactly
// while the component is active and its shortcut names a key; a combination that another program
// holds is refused silently and the hot key then does nothing. A press raises OnKeyDown through
// the dispatcher, on the UI thread. Destroying the component unregisters the hot key.
#pragma once

#include <cstdint>
#include <functional>

#include "core/message_guard.h"
#include "platform/hotkey.h"
#include "settings/shortcut.h"

namespace velmora {

struct ShiftState {
  bool shift = false, ctrl = false, alt = false;
  bool operator==(const ShiftState&) const = default;
};

class GlobalHotKey {
 public:
  // The registration id, unique within the process.
  static constexpr int kId = 1;

  // Registers with `hotKeys` and runs a press through `guard`; both outlive the component.
  GlobalHotKey(HotKeys& hotKeys, MessageGuard& guard) : hotKeys_(hotKeys), guard_(guard) {}
  GlobalHotKey(const GlobalHotKey&) = delete;
  GlobalHotKey& operator=(const GlobalHotKey&) = delete;
  ~GlobalHotKey();

  bool Active() const { return active_; }
  void SetActive(bool active);
  Shortcut GetShortcut() const { return shortcut_; }
  // While active, the new combination replaces the registered one (0 unregisters it); while
  // inactive it is only kept for the next activation.
  void SetShortcut(Shortcut shortcut);
  // The system has the combination registered for this component.
  bool Registered() const { return registered_; }

  // The key and the shift state decoded from the current shortcut.
  std::function<void(std::uint8_t key, ShiftState shift)> OnKeyDown;

 private:
  void Register();
  void Unregister();
  void Pressed();

  HotKeys& hotKeys_;
  MessageGuard& guard_;
  bool active_ = true;
  Shortcut shortcut_ = 0;
  bool registered_ = false;
};

}  // namespace velmora
