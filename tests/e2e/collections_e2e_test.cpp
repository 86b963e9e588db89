// Collection management in the built program: New through the real input box, switches by the
// keyboard in the closed collection box, Rename, Delete with its question answered, then Exit;
// the database file and the cache files on disk are as expected.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include <string>

#include "collections/name_hash.h"
#include "e2e/program.h"
#include "ui/window_classes.h"

namespace velmora {
namespace {

constexpr int kNew = 1003, kDelete = 1004, kExit = 1006, kRename = 1013, kCombo = 1100;
constexpr int kList = 1101, kEdit = 101;

HWND WaitForDialog(DWORD processId, const std::string& title) {
  HWND found = nullptr;
  WaitUntil(15000, [&] {
    for (const auto& [window, name] : WindowsOf(processId)) {
      char text[128] = {};
      ::GetWindowTextA(window, text, sizeof text);
      if (name == "#32770" && title == text && ::IsWindowVisible(window)) found = window;
    }
    return found != nullptr;
  });
  return found;
}

void Click(HWND parent, int id) { ::PostMessageA(::GetDlgItem(parent, id), BM_CLICK, 0, 0); }

void Answer(DWORD processId, const std::string& title, const char* name) {
  HWND box = WaitForDialog(processId, title);
  ASSERT_NE(box, nullptr) << "no input box \"" << title << "\"";
  ::SendMessageA(::GetDlgItem(box, kEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
  Click(box, IDOK);
}

// A 72 by 54 bitmap: one thumbnail cell.
std::string OneCellBitmap() {
  const int rowBytes = 72 * 3, size = 54 + rowBytes * 54;
  std::string bmp(static_cast<std::size_t>(size), '\0');
  const auto put = [&](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      bmp[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<std::uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 72, 4);
  put(22, 54, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return bmp;
}

void Write(const ProgramFolder& folder, const std::string& name, const std::string& bytes) {
  HANDLE file = ::CreateFileA((folder.Path() + name).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

TEST(CollectionsE2E, NewSwitchRenameDeleteThenExit) {
  ProgramFolder folder;
  // Real pictures: the thumbnail queue takes an entry whose picture cannot be read out of the list.
  const std::string h = folder.Path() + "h.bmp", s = folder.Path() + "s.bmp";
  Write(folder, "h.bmp", OneCellBitmap());
  Write(folder, "s.bmp", OneCellBitmap());
  Write(folder, "VelmoraSettings.dat",
        "*Holidays\r\n:enddir\r\n" + h + "\r\n:endcol\r\n*Space\r\n:enddir\r\n" + s +
            "\r\n:endcol\r\n");
  Write(folder, NameHash("Space") + ".thumb", s + "\r\n");
  Write(folder, NameHash("Space") + ".thumbmp", OneCellBitmap());
  Write(folder, NameHash("Cats") + ".thumb", "");  // left over from an earlier Cats
  Write(folder, NameHash("Cats") + ".thumbmp", OneCellBitmap());

  Program program(folder, "");
  HWND main = WaitForWindow(program.Id(), kMainClass, /*visible=*/true);
  ASSERT_NE(main, nullptr) << "no visible main window";
  HWND combo = ::GetDlgItem(main, kCombo);
  const auto selected = [&] { return ::SendMessageA(combo, CB_GETCURSEL, 0, 0); };
  const auto pictures = [&] {
    return ::SendMessageA(::GetDlgItem(main, kList), LVM_GETITEMCOUNT, 0, 0);
  };

  Click(main, kNew);
  Answer(program.Id(), "New Collection Name", "Cats");
  ASSERT_TRUE(WaitUntil(10000, [&] { return ::SendMessageA(combo, CB_GETCOUNT, 0, 0) == 3; }));
  EXPECT_EQ(selected(), 0);  // Cats sorts first and is shown
  EXPECT_EQ(pictures(), 0);

  // Two steps down in the closed box: two switches, to Holidays and then to Space.
  ::PostMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_TRUE(WaitUntil(10000, [&] { return selected() == 1 && pictures() == 1; }));
  ::PostMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_TRUE(WaitUntil(10000, [&] { return selected() == 2; }));

  Click(main, kRename);
  Answer(program.Id(), "Rename Collection", "Stars");
  ASSERT_TRUE(WaitUntil(10000, [&] { return folder.Exists(NameHash("Stars") + ".thumb"); }));

  ::PostMessageA(combo, WM_KEYDOWN, VK_HOME, 0);  // back to Cats
  ASSERT_TRUE(WaitUntil(10000, [&] { return selected() == 0 && pictures() == 0; }));
  Click(main, kDelete);
  HWND question = WaitForDialog(program.Id(), "Confirm Deletion");
  ASSERT_NE(question, nullptr) << "no question before the deletion";
  Click(question, IDYES);
  ASSERT_TRUE(WaitUntil(10000, [&] { return ::SendMessageA(combo, CB_GETCOUNT, 0, 0) == 2; }));

  Click(main, kExit);
  ASSERT_TRUE(program.WaitForExit(15000)) << "still running after Exit";
  EXPECT_EQ(folder.Read("VelmoraSettings.dat"), "*Holidays\r\n:enddir\r\n" + h +
                                                    "\r\n:endcol\r\n*Stars\r\n:enddir\r\n" + s +
                                                    "\r\n:endcol\r\n");
  EXPECT_EQ(folder.Read(NameHash("Stars") + ".thumb"), s + "\r\n");
  EXPECT_TRUE(folder.Exists(NameHash("Stars") + ".thumbmp"));
  EXPECT_FALSE(folder.Exists(NameHash("Space") + ".thumb"));
  EXPECT_FALSE(folder.Exists(NameHash("Space") + ".thumbmp"));
  EXPECT_FALSE(folder.Exists(NameHash("Cats") + ".thumb"));
  EXPECT_FALSE(folder.Exists(NameHash("Cats") + ".thumbmp"));
}

}  // namespace
}  // namespace velmora
