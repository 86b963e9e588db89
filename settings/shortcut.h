// The shortcut value of the "Hotkey" setting and of `HotKey1`: a 16-bit number whose low byte is
// the key's virtual-key code, plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt; 0 is
// none. Conversions to the hot key control's own value and to the system's hot key modifiers.
#pragma once

#include <cstdint>

namespace velmora {

using Shortcut = std::uint16_t;

inline constexpr Shortcut kShortcutShift = 0x2000;
inline constexpr Shortcut kShortcutCtrl = 0x4000;
inline constexpr Shortcut kShortcutAlt = 0x8000;

inline std::uint8_t ShortcutKey(Shortcut s) { return static_cast<std::uint8_t>(s & 0xFF); }

// The hot key control's value (HKM_GETHOTKEY, HKM_SETHOTKEY): low byte the virtual key, high byte
// HOTKEYF_SHIFT 1, HOTKEYF_CONTROL 2, HOTKEYF_ALT 4, HOTKEYF_EXT 8. The extended-key flag only
// picks the key's name in the control ("Delete" rather than "Num Del"), so it is dropped on the
// way in and set for the keys that have it on the way out.
Shortcut ShortcutFromHotKeyControl(std::uint16_t controlValue);
std::uint16_t HotKeyControlFromShortcut(Shortcut s);

// The modifiers of the system's hot key registration: MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4.
std::uint32_t HotKeyModifiers(Shortcut s);

// `HotKey1`'s rule: a key typed without a modifier, or with Shift alone, is that key with Ctrl and
// Shift. No shortcut stays none.
Shortcut WithHotKey1Rule(Shortcut s);

}  // namespace velmora
