#include "settings/shortcut.h"

#include "platform/hotkey.h"

namespace velmora {

namespace {

constexpr std::uint16_t kControlShift = 0x0100, kControlCtrl = 0x0200, kControlAlt = 0x0400,
                        kControlExtended = 0x0800;

// The navigation block, the Windows and menu keys, Num Lock and the keypad's divide key.
bool IsExtendedKey(std::uint8_t vk) {
  return (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E || (vk >= 0x5B && vk <= 0x5D) ||
         vk == 0x6F || vk == 0x90;
}

}  // namespace

Shortcut ShortcutFromHotKeyControl(std::uint16_t controlValue) {
  Shortcut s = controlValue & 0xFF;
  if (controlValue & kControlShift) s |= kShortcutShift;
  if (controlValue & kControlCtrl) s |= kShortcutCtrl;
  if (controlValue & kControlAlt) s |= kShortcutAlt;
  return s;
}

std::uint16_t HotKeyControlFromShortcut(Shortcut s) {
  std::uint16_t value = ShortcutKey(s);
  if (s & kShortcutShift) value |= kControlShift;
  if (s & kShortcutCtrl) value |= kControlCtrl;
  if (s & kShortcutAlt) value |= kControlAlt;
  if (IsExtendedKey(ShortcutKey(s))) value |= kControlExtended;
  return value;
}

std::uint32_t HotKeyModifiers(Shortcut s) {
  std::uint32_t modifiers = 0;
  if (s & kShortcutShift) modifiers |= kModShift;
  if (s & kShortcutCtrl) modifiers |= kModControl;
  if (s & kShortcutAlt) modifiers |= kModAlt;
  return modifiers;
}

Shortcut WithHotKey1Rule(Shortcut s) {
  if (ShortcutKey(s) == 0 || (s & (kShortcutCtrl | kShortcutAlt))) return s;
  return s | kShortcutCtrl | kShortcutShift;
}

}  // namespace velmora
