// Names outside code page 1252. The built program in a folder named so, as a per-user install for
// a user named "Łódź" puts it: the database is kept beside the program and read back, and the
// start-with-Windows value starts it. A scanned folder holding a picture named so: the picture is
// stored by a name that opens it, never with a '?'.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "e2e/program.h"
#include "support/temp_tree.h"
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

TEST(ForeignFolderE2E, AScannedPictureNamedOutsideTheCodePageIsStoredByANameThatOpensIt) {
  TempTree tree;
  tree.Folder("names");
  const std::string names = tree.Root() + "\\names";
  tree.File("names\\plain.bmp", OnePixelBmp());
  // Gone before the tree, whose removal cannot name it.
  const struct Foreign {
    std::wstring path;
    ~Foreign() { ::DeleteFileW(path.c_str()); }
  } foreign{WideFromAnsi(names) + L"\\\u65E5\u672C.bmp"};
  ASSERT_TRUE(::CopyFileW(WideFromAnsi(names + "\\plain.bmp").c_str(), foreign.path.c_str(), TRUE));
  ProgramFolder folder;
  TempTree::Write(folder.Path() + "VelmoraSettings.dat",
                  "*Mine\r\n" + names + "\r\n:enddir\r\n:endcol\r\n");
  Program program(folder, "");
  HWND main = WaitForWindow(program.Id(), kMainClass, true);
  ASSERT_NE(main, nullptr);
  HWND search = WaitForWindow(program.Id(), kSearchClass, false);
  ASSERT_NE(search, nullptr);
  ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(kIdLMDButton11, BN_CLICKED), 0);
  const std::string start = "*Mine\r\n" + names + "\r\n:enddir\r\n";
  std::vector<std::string> stored;
  // Exit once the scan has added both: Wine gives every long name a short one.
  ASSERT_TRUE(WaitUntil(30000, [&] {
    return ::SendMessageA(::GetDlgItem(main, kIdListView1), LVM_GETITEMCOUNT, 0, 0) >= 2;
  }));
  Exit(program, main);
  const std::string database = folder.Read("VelmoraSettings.dat");
  ASSERT_EQ(database.rfind(start, 0), 0u) << database;
  for (std::size_t at = start.size(), end; (end = database.find("\r\n", at)) != std::string::npos;
       at = end + 2)
    if (database.compare(at, end - at, ":endcol") != 0)
      stored.push_back(database.substr(at, end - at));
  ASSERT_EQ(stored.size(), 2u) << database;
  EXPECT_NE(std::find(stored.begin(), stored.end(), names + "\\plain.bmp"), stored.end());
  for (const std::string& path : stored) {
    EXPECT_EQ(path.find('?'), std::string::npos) << path;
    EXPECT_NE(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
  }
}

}  // namespace
}  // namespace velmora
