// The built program's settings: the first start fills in the defaults, registers the program to
// start with Windows, holds the global hot key and shows the Options dialog on request; a stored
// value comes back held to its range.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/main_window.h"
#include "e2e/program.h"
#include "ui/window_classes.h"

namespace velmora {
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// "(missing)" when there is no such value; REG_DWORDs as their number.
std::string Value(const char* key, const char* name) {
  char data[1024] = {};
  DWORD size = sizeof data, type = REG_NONE;
  if (::RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) !=
      ERROR_SUCCESS)
    return "(missing)";
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
  if (type == REG_SZ) return data;
  return "(type " + std::to_string(type) + ")";
}

bool CtrlShiftWIsFree() {
  const bool free = ::RegisterHotKey(nullptr, 0x5151, MOD_CONTROL | MOD_SHIFT, 'W');
  if (free) ::UnregisterHotKey(nullptr, 0x5151);
  return free;
}

TEST(SettingsE2E, TheFirstStartWritesTheDefaultsTheRunValueAndHoldsTheHotKey) {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
  ProgramFolder folder;
  {
    HKEY key = nullptr;  // a stored value that is not a default
    ::RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr);
    const DWORD spin = 5000;
    ::RegSetValueExA(key, "Spin1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&spin), 4);
    ::RegCloseKey(key);
  }
  Program program(folder, "startup");
  ASSERT_NE(WaitForWindow(program.Id(), kProgressClass, false), nullptr);
  EXPECT_TRUE(WaitUntil(5000, [] { return !CtrlShiftWIsFree(); }))
      << "Ctrl+Shift+W is not held by the program";
  std::string command(1, '"');
  command.append(folder.Exe()).append("\" startup");
  EXPECT_EQ(Value(kRunKey, "Velmora"), command);

  HWND main = WaitForWindow(program.Id(), kMainClass, false);
  ASSERT_NE(main, nullptr);
  // "Options..." shows the dialog; Esc closes it.
  ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(kIdLMDButton5, BN_CLICKED), 0);
  HWND options = WaitForWindow(program.Id(), kOptionsClass, true);
  ASSERT_NE(options, nullptr) << "the Options dialog did not come up";
  ::PostMessageA(options, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(WaitUntil(5000, [&] { return !::IsWindowVisible(options); }));
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  ASSERT_TRUE(program.WaitForExit(15000));
  EXPECT_TRUE(CtrlShiftWIsFree()) << "the hot key outlived the program";

  const char* const names[] = {"Check1", "Check2", "Check3", "Radio1", "Radio2", "Radio3",
                               "Radio4", "Spin1",  "Spin2",  "Spin3",  "Hotkey", "Radio5"};
  const char* const want[] = {"1", "1", "1", "0", "0", "0", "0", "1000", "1", "1", "24663", "0"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Value(kSettingsKey, names[i]), want[i]) << names[i];
  EXPECT_EQ(Value(kSettingsKey, "LastTime"), "(missing)");

  HKEY run = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
    ::RegDeleteValueA(run, "Velmora");
    ::RegCloseKey(run);
  }
}

}  // namespace
}  // namespace velmora
