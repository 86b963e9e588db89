#include "settings/global_hotkey.h"

namespace velmora {

GlobalHotKey::~GlobalHotKey() { Unregister(); }

void GlobalHotKey::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_)
    Register();
  else
    Unregister();
}

void GlobalHotKey::SetShortcut(Shortcut shortcut) {
  if (shortcut == shortcut_ && (registered_ || !active_)) return;
  Unregister();
  shortcut_ = shortcut;
  if (active_) Register();
}

void GlobalHotKey::Register() {
  // A shortcut of modifiers alone cannot be pressed as a hot key.
  if (registered_ || ShortcutKey(shortcut_) == 0) return;
  registered_ = hotKeys_.Register(kId, HotKeyModifiers(shortcut_) | kModNoRepeat,
                                  ShortcutKey(shortcut_), [this] { Pressed(); });
}

void GlobalHotKey::Unregister() {
  if (!registered_) return;
  registered_ = false;
  hotKeys_.Unregister(kId);
}

void GlobalHotKey::Pressed() {
  guard_.Run("the global hot key", [this] {
    if (!OnKeyDown) return;
    OnKeyDown(ShortcutKey(shortcut_),
              ShiftState{(shortcut_ & kShortcutShift) != 0, (shortcut_ & kShortcutCtrl) != 0,
                         (shortcut_ & kShortcutAlt) != 0});
  });
}

}  // namespace velmora
