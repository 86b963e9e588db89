// The settings over Wine's real registry and the system's hot keys.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/app_root.h"
#include "platform/win32/win32_platform.h"
#include "settings/options_form.h"
#include "support/counting_changer.h"

namespace velmora {
namespace {

// Runs the settings form against the registry and hot keys of the running system, and reads the
// outcome back with plain Win32 calls. The settings live under a key of the tests' own, deleted
// before and after each test, but the Run entry is the user's real one, so the fixture saves it
// and puts it back. Whether the form holds a hot key is found by trying to register the same
// combination: Windows grants it to one holder, so a refusal means that it is taken.
const char kTestKey[] = "Software\\Brightloom\\VelmoraSettingsTest";

// A registration of the test itself, freed at the end of the scope.
struct TestHotKey {
  // As a temporary, as in TestHotKey(...).ok, it gives the combination back at the end of the
  // expression, so a successful probe does not block the form's next registration.
  TestHotKey(UINT modifiers, UINT vk) : ok(::RegisterHotKey(nullptr, 0xBEEF, modifiers, vk)) {}
  ~TestHotKey() {
    if (ok) ::UnregisterHotKey(nullptr, 0xBEEF);
  }
  bool ok;
};

// Handles what is already queued and returns without waiting for more. A message posted to a
// window of this thread is in the queue by then.
DWORD RunAndPump(const std::function<void()>& post) {
  post();
  MSG message;
  DWORD handled = 0;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::DispatchMessageA(&message);
    ++handled;
  }
  return handled;
}

class SettingsWin32Test : public ::testing::Test {
 protected:
  SettingsWin32Test() : state(platform.View()) {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    state.SettingsKey = platform.registry.OpenCurrentUserKey(kTestKey);
    // Read before a test runs the form, whose load writes this value. Empty when the user has no
    // such entry, and the destructor then deletes whatever the test left.
    saved = platform.registry.OpenCurrentUserKey(kRunKeyPath)->ReadValue(kRunValueName);
  }
  ~SettingsWin32Test() override {
    auto run = platform.registry.OpenCurrentUserKey(kRunKeyPath);
    if (saved)
      run->WriteValue(kRunValueName, *saved);
    else
      run->DeleteValue(kRunValueName);
    // Let go before the delete, since Windows keeps a deleted key in being until its last handle
    // is closed.
    state.SettingsKey.reset();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
  }
  // Returns the raw bytes, including a string's closing zero. A value longer than 512 bytes would
  // also come back as "(missing)".
  std::string Query(const char* key, const char* name, DWORD& type) {
    char data[512] = {};
    DWORD size = sizeof data;
    type = REG_NONE;
    if (::RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data,
                       &size) != ERROR_SUCCESS)
      return "(missing)";
    return std::string(data, size);
  }

  Win32Platform platform;
  AppState state;
  MainFormViewSlot noWindow;
  std::optional<RegistryValue> saved;
};

TEST_F(SettingsWin32Test, TheLoadWritesRealValuesAndTheRunEntry) {
  TOptions options(OptionsParts(state, noWindow));
  options.FormCreate();
  DWORD type;
  const std::string check1 = Query(kTestKey, "Check1", type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // The length is passed because the zero bytes would otherwise end the literal early. A DWORD is
  // stored lowest byte first.
  EXPECT_EQ(check1, std::string("\1\0\0\0", 4));
  // Read as a number this is 0x6057, Ctrl+Shift+W: the hot key used when the registry holds none.
  EXPECT_EQ(Query(kTestKey, "Hotkey", type), std::string("\x57\x60\0\0", 4));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));

  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string run = Query(kRunKeyPath, "Velmora", type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  std::string want = "\"";
  // The path is quoted because it may contain spaces, and the closing zero is part of the stored
  // string.
  want.append(path, n).append("\" startup").push_back('\0');
  EXPECT_EQ(run, want);

  options.Spin1.SetValue(77);
  options.WriteSettings();
  EXPECT_EQ(Query(kTestKey, "Spin1", type), std::string("\x4D\0\0\0", 4));
  options.Check1.Checked = false;
  options.Check1Change();
  EXPECT_EQ(Query(kRunKeyPath, "Velmora", type), "(missing)");

  EXPECT_EQ(options.ColorEdit.Color(), ::GetSysColor(COLOR_BACKGROUND));
}

TEST_F(SettingsWin32Test, TheSystemHotKeyFollowsCheck2AndHotKey1) {
  CountingChanger changer;
  TOptions options(OptionsParts(state, noWindow), &changer);
  options.FormCreate();
  ASSERT_TRUE(options.LMDGlobalHotKey1.Registered());
  EXPECT_FALSE(TestHotKey(MOD_CONTROL | MOD_SHIFT, 'W').ok);

  // A press reaches the component through the message loop.
  HWND hotKeyWindow = ::FindWindowExA(HWND_MESSAGE, nullptr, "VelmoraHotKeys", nullptr);
  ASSERT_NE(hotKeyWindow, nullptr);
  // The posted WM_HOTKEY stands in for the key press: it must pass through the component and ask
  // for exactly one change.
  RunAndPump([&] { ::PostMessageA(hotKeyWindow, WM_HOTKEY, GlobalHotKey::kId, 0); });
  EXPECT_EQ(changer.changes, 1);

  options.Check2.Checked = false;
  options.Check2Change();
  EXPECT_TRUE(TestHotKey(MOD_CONTROL | MOD_SHIFT, 'W').ok);

  options.HotKey1.Value = WithHotKey1Rule('Q');
  options.HotKey1Change();
  EXPECT_TRUE(TestHotKey(MOD_CONTROL | MOD_SHIFT, 'Q').ok);  // still inactive
  options.Check2.Checked = true;
  options.Check2Change();
  EXPECT_FALSE(TestHotKey(MOD_CONTROL | MOD_SHIFT, 'Q').ok);
  EXPECT_TRUE(TestHotKey(MOD_CONTROL | MOD_SHIFT, 'W').ok);

  {
    // With Alt+F9 taken here first, the form's own attempt is refused, and the component must then
    // report that it is not registered.
    TestHotKey elsewhere(MOD_ALT, VK_F9);
    ASSERT_TRUE(elsewhere.ok);
    options.HotKey1.Value = kShortcutAlt | VK_F9;
    options.HotKey1Change();
    EXPECT_FALSE(options.LMDGlobalHotKey1.Registered());
  }
}

TEST_F(SettingsWin32Test, TheHotKeyIsFreedWithItsDialog) {
  {
    TOptions options(OptionsParts(state, noWindow));
    options.FormCreate();
    EXPECT_FALSE(TestHotKey(MOD_CONTROL | MOD_SHIFT, 'W').ok);
  }
  // No call switches the hot key off; the end of the scope above, which destroys the form, has to
  // free it.
  EXPECT_TRUE(TestHotKey(MOD_CONTROL | MOD_SHIFT, 'W').ok);
}

}  // namespace
}  // namespace velmora
