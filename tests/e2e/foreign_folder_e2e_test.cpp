// The built program in a folder whose name is outside code page 1252, as a per-user install
// for a user named "Łódź" puts it: the database is kept beside the program and read back, and
// the start-with-Windows value starts it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/main_window.h"
#include "e2e/program.h"
#include "ui/window_classes.h"

namespace velmora {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring RunValue() {
  wchar_t data[2 * MAX_PATH] = {};
  DWORD size = sizeof data;
  if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Velmora", RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS)
    return L"(missing)";
  return data;
}

void Exit(const Program& program, HWND main) {
  ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(kIdLMDButton6, BN_CLICKED), 0);
  ASSERT_TRUE(program.WaitForExit(15000)) << "still running after Exit";
}

TEST(ForeignFolderE2E, StartNewExitRestartAndTheRunValueFromAUserFolderOutsideTheCodePage) {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);  // "Start with Windows" is on by default
  const ProgramFolder folder(
      L"C:\\users\\\u0141\u00F3d\u017A\\AppData\\Local\\Programs\\Velmora\\");
  ASSERT_TRUE(folder.Exists("velmora.exe"));
  {
    Program program(folder, "");
    HWND main = WaitForWindow(program.Id(), kMainClass, /*visible=*/true);
    ASSERT_NE(main, nullptr) << "no visible main window";
    Click(main, kIdLMDButton3);
    Answer(program.Id(), "New Collection Name", "Cats");
    HWND combo = ::GetDlgItem(main, kIdCombo);
    ASSERT_TRUE(WaitUntil(10000, [&] { return ::SendMessageA(combo, CB_GETCOUNT, 0, 0) == 2; }));
    Exit(program, main);
  }
  const std::string database = folder.Read("VelmoraSettings.dat");
  EXPECT_NE(database.find("*Cats\r\n:enddir\r\n:endcol\r\n"), std::string::npos) << database;
  EXPECT_EQ(RunValue(), L"\"" + folder.WideExe() + L"\" startup");
  {
    Program program(folder, "");
    HWND main = WaitForWindow(program.Id(), kMainClass, /*visible=*/true);
    ASSERT_NE(main, nullptr) << "no visible main window after the restart";
    HWND combo = ::GetDlgItem(main, kIdCombo);
    ASSERT_TRUE(WaitUntil(10000, [&] { return ::SendMessageA(combo, CB_GETCOUNT, 0, 0) == 2; }))
        << "the database was not read back";
    wchar_t first[64] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, L"Cats");
    Exit(program, main);
  }
  {
    // As the shell runs it at sign-in: hidden in the notification area.
    Program program(RunValue());
    HWND main = WaitForWindow(program.Id(), kMainClass, /*visible=*/false);
    ASSERT_NE(main, nullptr) << "the Run value did not start the program";
    ASSERT_NE(WaitForWindow(program.Id(), kProgressClass, false), nullptr);
    EXPECT_FALSE(::IsWindowVisible(main));
    Exit(program, main);
  }
  HKEY run = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
    ::RegDeleteValueW(run, L"Velmora");
    ::RegCloseKey(run);
  }
}

}  // namespace
}  // namespace velmora
