// Collection management in the built program: New through the real input box, switches by the
// keyboard in the closed collection box, Rename, Delete with its question answered, then Exit;
// the database file and the cache files on disk are as expected.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include <cstdlib>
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

// A 40 by 30 24-bit bitmap of one colour (0xRRGGBB).
std::string Picture(std::uint32_t rgb) {
  const int rowBytes = 40 * 3, size = 54 + rowBytes * 30;
  std::string bmp = OneCellBitmap().substr(0, 54);
  bmp.resize(static_cast<std::size_t>(size));
  const auto put = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bmp[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
  };
  put(2, static_cast<std::uint32_t>(size));
  put(18, 40);
  put(22, 30);
  for (int p = 54; p < size; p += 3) {
    bmp[static_cast<std::size_t>(p)] = static_cast<char>(rgb);
    bmp[static_cast<std::size_t>(p + 1)] = static_cast<char>(rgb >> 8);
    bmp[static_cast<std::size_t>(p + 2)] = static_cast<char>(rgb >> 16);
  }
  return bmp;
}

TEST(CollectionsE2E, NewSwitchRenameDeleteThenExit) {
  ProgramFolder folder;
  // Real pictures: the thumbnail queue takes an entry whose file is no picture out of the list.
  const std::string h = folder.Path() + "h.bmp", s = folder.Path() + "s.bmp";
  Write(folder, "h.bmp", Picture(0xC02020));
  Write(folder, "s.bmp", Picture(0x2020C0));
  const std::string database = "*Holidays\r\n:enddir\r\n" + h +
                               "\r\n:endcol\r\n*Space\r\n:enddir\r\n" + s + "\r\n:endcol\r\n";
  Write(folder, "VelmoraSettings.dat", database);
  Write(folder, NameHash("Space") + ".thumbmp", OneCellBitmap());
  Write(folder, NameHash("Space") + ".thumb", s + "\r\n");
  Write(folder, NameHash("Cats") + ".thumbmp", OneCellBitmap());
  Write(folder, NameHash("Cats") + ".thumb", "");  // left over from an earlier Cats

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

// A few real pictures and a text file: the thumbnails are made, the text file leaves the list,
// a switch away and back and Exit write the cache, and a restart reads it without rewriting it.
// VELMORA_E2E_PAUSE_MS holds the window on screen for a screenshot once the thumbnails are made.
TEST(CollectionsE2E, RealPicturesGetThumbnailsKeptAcrossASwitchAndARestart) {
  ProgramFolder folder;
  std::string database = "*Alpha\r\n:enddir\r\n";
  const std::uint32_t colours[] = {0xE03030, 0x30C040, 0x3050E0, 0xE0C020};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "picture " + std::to_string(i + 1) + ".bmp";
    Write(folder, name, Picture(colours[i]));
    database += folder.Path() + name + "\r\n";
    if (i == 1) database += folder.Path() + "notes.txt\r\n";
  }
  Write(folder, "notes.txt", "not a picture");
  database += ":endcol\r\n*Beta\r\n:enddir\r\n:endcol\r\n";
  Write(folder, "VelmoraSettings.dat", database);
  const std::string names = NameHash("Alpha") + ".thumb", images = NameHash("Alpha") + ".thumbmp";
  {
    Program program(folder, "");
    HWND main = WaitForWindow(program.Id(), kMainClass, /*visible=*/true);
    ASSERT_NE(main, nullptr) << "no visible main window";
    HWND combo = ::GetDlgItem(main, kCombo);
    const auto pictures = [&] {
      return ::SendMessageA(::GetDlgItem(main, kList), LVM_GETITEMCOUNT, 0, 0);
    };
    ASSERT_TRUE(WaitUntil(10000, [&] { return pictures() == 4; })) << "the text file stayed";
    if (const char* pause = std::getenv("VELMORA_E2E_PAUSE_MS")) ::Sleep(std::atoi(pause));
    // The list's count says the text file is gone, not that every thumbnail is made: switch
    // away (which writes the cache) and back until the cache lists all four.
    const auto cachedLines = [&] {
      const std::string text = folder.Exists(names) ? folder.Read(names) : "";
      int lines = 0;
      for (std::size_t at = text.find("\r\n"); at != std::string::npos;
           at = text.find("\r\n", at + 2))
        ++lines;
      return lines;
    };
    for (int round = 0; round < 20 && cachedLines() < 4; ++round) {
      ::Sleep(200);
      ::PostMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
      ASSERT_TRUE(WaitUntil(10000, [&] { return pictures() == 0; }));
      ::PostMessageA(combo, WM_KEYDOWN, VK_UP, 0);
      ASSERT_TRUE(WaitUntil(10000, [&] { return pictures() == 4; }));
    }
    ASSERT_EQ(cachedLines(), 4);
    Click(main, kExit);
    ASSERT_TRUE(program.WaitForExit(15000)) << "still running after Exit";
  }
  std::string listed = folder.Read(names);
  for (int i = 1; i <= 4; ++i)
    EXPECT_NE(listed.find(folder.Path() + "picture " + std::to_string(i) + ".bmp\r\n"),
              std::string::npos);
  EXPECT_EQ(listed.find("notes.txt"), std::string::npos);
  const std::string cells = folder.Read(images);
  ASSERT_GE(cells.size(), 54u + 72 * 3 * 54 * 4);

  Program again(folder, "");
  HWND main = WaitForWindow(again.Id(), kMainClass, /*visible=*/true);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil(10000, [&] {
    return ::SendMessageA(::GetDlgItem(main, kList), LVM_GETITEMCOUNT, 0, 0) == 4;
  }));
  Click(main, kExit);
  ASSERT_TRUE(again.WaitForExit(15000));
  EXPECT_EQ(folder.Read(names), listed) << "the cache was rewritten";
  EXPECT_EQ(folder.Read(images), cells);
  EXPECT_EQ(folder.Read("VelmoraSettings.dat"),
            database.substr(0, database.find(folder.Path() + "notes.txt")) +
                database.substr(database.find("notes.txt\r\n") + 11));
}

}  // namespace
}  // namespace velmora
