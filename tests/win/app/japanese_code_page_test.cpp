// Code page 932, under a Japanese locale (its own program: scripts/test.sh runs it with
// LANG=ja_JP.UTF-8). "\x97\x5C\x92\xE8\x95\x5C" (a folder) and "\x83\x5C\x83\x74\x83\x67.bmp"
// (a picture) hold trail bytes of 0x5C, the byte of a backslash. The real files, folder listing
// and desktop see them; the rest of the platform is the fake one.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include <string>

#include "app/app_root.h"
#include "app/main_window.h"
#include "base/lead_bytes.h"
#include "core/dispatcher.h"
#include "imaging/bitmap32.h"
#include "imaging/picture.h"
#include "main_window_parts.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "support/steady_tray.h"

namespace velmora {
namespace {

constexpr char kFolderName[] = "\x97\x5C\x92\xE8\x95\x5C";
constexpr char kPictureName[] = "\x83\x5C\x83\x74\x83\x67.bmp";

struct JapaneseRun {
  JapaneseRun() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    top = std::string(temp) + "velmora_932";
    folder = top + "\\" + kFolderName;
    picture = folder + "\\" + kPictureName;
    ::CreateDirectoryA(top.c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    TBitmap32 bitmap;
    bitmap.SetSize(7, 5);
    for (int i = 0; i < 7 * 5 * 4; ++i) bitmap.Bits()[i] = i % 4 == 3 ? 255 : 0x40;
    SaveBitmapFile(bitmap, win32.files, win32.clock, picture);
    fake.system.windowsDir = folder;
    fake.system.modulePath = folder + "\\velmora.exe";
  }
  ~JapaneseRun() {
    for (const std::string& file : {picture, folder + "\\Velmora.bmp"}) ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(folder.c_str());
    ::RemoveDirectoryA(top.c_str());
  }
  Platform View() {
    Platform p = fake.View();
    p.files = &win32.files;
    p.folders = &win32.folders;
    p.desktop = &win32.desktop;
    return p;
  }

  Win32Platform win32;  // fills the lead-byte table from the ANSI code page
  FakePlatform fake;
  std::string top, folder, picture;
};

std::string ListText(HWND list, int item) {
  char text[MAX_PATH] = {};
  LVITEMA lv{};
  lv.iSubItem = 0;
  lv.pszText = text;
  lv.cchTextMax = sizeof text;
  ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  return text;
}

std::string WindowText(HWND window) {
  char text[MAX_PATH] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// What the last dispatched call threw; empty when it returned.
std::string Thrown() {
  try {
    if (LastDispatchException()) std::rethrow_exception(LastDispatchException());
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

std::string DeskWallpaper() {
  char path[MAX_PATH] = {};
  ::SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof path, path, 0);
  return path;
}

TEST(JapaneseCodePage, APictureWhoseNameHoldsTrailBackslashesIsListedPreviewedAndApplied) {
  ASSERT_EQ(::GetACP(), 932u) << "this program needs a Japanese locale (LANG=ja_JP.UTF-8)";
  JapaneseRun run;
  ASSERT_TRUE(AnsiLeadBytes().IsLead(0x83));
  ASSERT_TRUE(run.win32.files.IsFile(run.picture));

  AppState state(run.View());
  AppRoot root(state, LoadPictureFile(run.win32.files));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  KeepNotificationAreaShown();
  MainWindow window(root.MainForm, MainWindowPartsOf(state, root.Views));
  window.Create(nullptr);
  state.SettingsKey = run.fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
  EXPECT_EQ(state.AppDir, run.folder + "\\");
  const HWND list = window.Control(kIdListView1);

  // Found by the search through the real folder listing, given the folder as a browse returns it.
  EXPECT_TRUE(Dispatch(state, [&] { root.Search.ScanFolder(run.folder); }));
  ASSERT_EQ(state.ListView1.Count(), 1);
  EXPECT_EQ(state.ListView1.Item(0).path, run.picture);
  EXPECT_EQ(state.ListView1.Item(0).caption, kPictureName);
  EXPECT_EQ(ListText(list, 0), kPictureName);

  // The list asks for the entry's image as it draws it, which queues the thumbnail first; it is
  // decoded beside the UI thread.
  LVITEMA asked{};
  asked.mask = LVIF_IMAGE;
  ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&asked));
  for (int i = 0; i < 500 && state.ListView1.Item(0).imageIndex < 0; ++i) {
    Dispatch(state, [&] { root.MainForm.Timer2Timer(); });
    ::Sleep(10);
  }
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(state.ImageList.Count(), 1);

  LVITEMA select{};
  select.stateMask = LVIS_SELECTED;
  select.state = LVIS_SELECTED;
  ::SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
  EXPECT_EQ(root.Preview.Bitmap().Width(), 7);
  EXPECT_EQ(WindowText(window.Control(kIdFileNameLabel)), run.picture);

  // The double click renders the picture file itself into the wallpaper.
  const std::string wallpaper = run.folder + "\\Velmora.bmp";
  NMITEMACTIVATE click{};
  click.hdr = {list, static_cast<UINT_PTR>(kIdListView1), static_cast<UINT>(NM_DBLCLK)};
  click.iItem = 0;
  ::SendMessageA(window.Handle(), WM_NOTIFY, kIdListView1, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(Thrown(), "");
  EXPECT_TRUE(run.win32.files.IsFile(wallpaper));
  EXPECT_EQ(DeskWallpaper(), wallpaper);
  window.Destroy();
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace
}  // namespace velmora
