// The preview through the real main window: a selection in the list view fills both labels,
// "Apply Wallpaper" and the double click write the wallpaper file, the buttons light up under
// the mouse, and the list draws the thumbnail frames.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include <string>

#include "app/app_root.h"
#include "app/main_window.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "shell_fixture.h"
#include "support/steady_tray.h"

namespace velmora {
namespace {

// A 24-bit Windows bitmap of w by h pixels, rows bottom-up.
std::string Bmp24(int w, int h) {
  const auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  const int row = (w * 3 + 3) / 4 * 4;
  std::string pixels;
  for (int y = 0; y < h; ++y) {
    std::string line(static_cast<std::size_t>(row), '\0');
    for (int x = 0; x < w; ++x) line[3 * x] = static_cast<char>(40 * x + 20 * y);
    pixels += line;
  }
  return "BM" + le(54 + static_cast<std::uint32_t>(pixels.size()), 4) + le(0, 4) + le(54, 4) +
         le(40, 4) + le(w, 4) + le(h, 4) + le(1, 2) + le(24, 2) + le(0, 4) +
         le(static_cast<std::uint32_t>(pixels.size()), 4) + le(0, 16) + pixels;
}

class PreviewWindowTest : public ::testing::Test {
 protected:
  PreviewWindowTest()
      : state(Real(fake.View())),
        root(state, LoadPictureFile(files)),
        window(root.MainForm, MainWindowPartsOf(state, root.Views)) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    KeepNotificationAreaShown();
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "velmora_preview_test\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    picture = folder + "a picture in a folder with a name long enough to be shortened.bmp";
    files.WriteWholeFile(picture, Bmp24(7, 5));
    wallpaperFile = folder + "Velmora.bmp";
    ::DeleteFileA(wallpaperFile.c_str());
    window.Create(nullptr);
    state.WindowsDir = folder;
    state.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
    fake.desktop.screen = {64, 48};
    list = window.Control(kIdListView1);
  }
  ~PreviewWindowTest() override {
    window.Destroy();
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    ::DeleteFileA(picture.c_str());
    ::DeleteFileA(wallpaperFile.c_str());
    ::RemoveDirectoryA(folder.c_str());
  }
  Platform Real(Platform p) {
    p.files = &files;
    return p;
  }
  void Select(int index, bool on) { SelectListItem(list, index, on); }
  std::string Text(int id) {
    char text[512] = {};
    ::GetWindowTextA(window.Control(id), text, sizeof text);
    return text;
  }
  void MouseOver(HWND control) {
    ::SendMessageA(window.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }

  FakePlatform fake;
  Win32FileSystem files;
  AppState state;
  AppRoot root;
  MainWindow window;
  HWND list = nullptr;
  std::string folder, picture, wallpaperFile;
};

TEST_F(PreviewWindowTest, SelectingInTheListViewFillsBothLabels) {
  state.ListView1.Add({"x.bmp", picture});
  Select(0, true);
  EXPECT_EQ(Text(kIdImageInfo), "7 x 5      True Color");
  EXPECT_EQ(Text(kIdFileNameLabel), picture);  // whole, though drawn shortened
  EXPECT_TRUE(::GetWindowLongPtrA(window.Control(kIdFileNameLabel), GWL_STYLE) & SS_PATHELLIPSIS);
  EXPECT_EQ(root.Preview.Bitmap().Width(), 7);
}

TEST_F(PreviewWindowTest, ApplyWallpaperAndTheDoubleClickWriteTheWallpaperFile) {
  ::SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(kIdLMDButton1, BN_CLICKED),
                 reinterpret_cast<LPARAM>(window.Control(kIdLMDButton1)));
  EXPECT_FALSE(files.IsFile(wallpaperFile));  // nothing previewed yet

  state.ListView1.Add({"x.bmp", picture});
  Select(0, true);
  ::SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(kIdLMDButton1, BN_CLICKED),
                 reinterpret_cast<LPARAM>(window.Control(kIdLMDButton1)));
  ASSERT_TRUE(files.IsFile(wallpaperFile));
  const std::string bytes = files.ReadWholeFile(wallpaperFile);
  EXPECT_EQ(bytes.size(), 54u + 4 * 64 * 45);  // 7 x 5 fitted to 64 x 48: 64 x 45.7
  EXPECT_EQ(bytes.substr(0, 2), "BM");

  ::DeleteFileA(wallpaperFile.c_str());
  NMITEMACTIVATE click{};
  click.hdr = {list, static_cast<UINT_PTR>(kIdListView1), static_cast<UINT>(NM_DBLCLK)};
  click.iItem = 0;
  ::SendMessageA(window.Handle(), WM_NOTIFY, kIdListView1, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(files.ReadWholeFile(wallpaperFile), bytes);
}

TEST_F(PreviewWindowTest, ButtonsLightUpUnderTheMouseAndThePreviewKeepsThemLit) {
  MouseOver(window.Control(kIdLMDButton5));
  EXPECT_EQ(root.Hover.HotButton(), kIdLMDButton5);
  EXPECT_TRUE(window.TimerEnabled(MainTimer::Timer1));
  MouseOver(window.Control(kIdLMDButton9));  // button to button
  EXPECT_EQ(root.Hover.HotButton(), kIdLMDButton9);
  MouseOver(window.Control(kIdImage));  // onto the preview picture
  EXPECT_EQ(root.Hover.HotButton(), kIdLMDButton9);
  MouseOver(list);
  EXPECT_EQ(root.Hover.HotButton(), 0);
  EXPECT_FALSE(window.TimerEnabled(MainTimer::Timer1));
  MouseOver(window.Control(kIdGroupBoxes + static_cast<int>(MainGroup::Preview)));
  EXPECT_EQ(root.Hover.HotButton(), 0);  // a group box is no button
}

// The pointer moved by the X server, so that the system itself finds the window under it.
TEST_F(PreviewWindowTest, ThePreviewPictureKeepsAButtonLitUnderARealMouse) {
  ::SetWindowPos(window.Handle(), HWND_TOPMOST, 0, 0, 900, 650, SWP_SHOWWINDOW);
  ::SetForegroundWindow(window.Handle());
  const auto moveOnto = [&](HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int n = 0; n < 20; ++n) {
      MSG message;
      while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
      ::Sleep(10);
    }
  };
  moveOnto(window.Control(kIdLMDButton5));
  ASSERT_EQ(root.Hover.HotButton(), kIdLMDButton5) << "the pointer did not reach the button";
  moveOnto(window.Control(kIdImage));
  EXPECT_EQ(root.Hover.HotButton(), kIdLMDButton5);
  moveOnto(list);
  EXPECT_EQ(root.Hover.HotButton(), 0);
  ::SetWindowPos(window.Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The list drawn into a bitmap of its client size, as WM_PRINTCLIENT draws it.
class PrintedList {
 public:
  explicit PrintedList(HWND list) : list_(list) {
    ::GetClientRect(list, &client);
    const HDC screen = ::GetDC(list);
    memory = ::CreateCompatibleDC(screen);
    bitmap_ = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    ::ReleaseDC(list, screen);
    old_ = ::SelectObject(memory, bitmap_);
  }
  ~PrintedList() {
    ::SelectObject(memory, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(memory);
  }
  PrintedList(const PrintedList&) = delete;
  PrintedList& operator=(const PrintedList&) = delete;
  void Print() {
    ::SendMessageA(list_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                   PRF_CLIENT | PRF_ERASEBKGND);
  }
  RECT client{};
  HDC memory = nullptr;

 private:
  HWND list_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(PreviewWindowTest, TheListDrawsTheFramesBeforeItsEntriesScrolledOrNot) {
  // The thumbnails' image list, as the program has it.
  const HIMAGELIST images = ::ImageList_Create(72, 54, ILC_COLOR32, 0, 1);
  ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  for (int i = 0; i < 300; ++i) state.ListView1.Add({std::to_string(i) + ".bmp", picture});
  PrintedList printed(list);
  const RECT& client = printed.client;
  const HDC memory = printed.memory;
  const int d = ScaleForDpi(8, DpiOf(list));
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  for (const int scroll : {0, 450}) {
    SCOPED_TRACE("scrolled by " + std::to_string(scroll));
    ::SendMessageA(list, LVM_SCROLL, 0, scroll);
    printed.Print();
    int checked = 0;
    for (int i = 0; i < state.ListView1.Count(); ++i) {
      // The entry's thumbnail box as the list itself places it, in client coordinates.
      RECT box{LVIR_ICON, 0, 0, 0};
      ::SendMessageA(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&box));
      const int x0 = box.left + (box.right - box.left - 72) / 2;
      const int y0 = box.top + (box.bottom - box.top - 54) / 2;
      if (y0 < 0 || y0 + 54 > client.bottom || x0 - d < 0) continue;
      SCOPED_TRACE("entry " + std::to_string(i) + " at " + std::to_string(x0) + "," +
                   std::to_string(y0));
      // Left of the thumbnail box, where the list draws nothing itself: the dark sides of the
      // wide frame, of the ring and of the tight frame, and none between them.
      EXPECT_EQ(::GetPixel(memory, x0 - d, y0 + 20), shadow);
      EXPECT_EQ(::GetPixel(memory, x0 - 2, y0 + 20), shadow);
      EXPECT_EQ(::GetPixel(memory, x0 - 1, y0 + 20), shadow);
      EXPECT_NE(::GetPixel(memory, x0 - 4, y0 + 20), shadow);
      ++checked;
    }
    EXPECT_GT(checked, 2);
  }
  ::ImageList_Destroy(images);
}

// The list's background is the button face, the colour an unfocused list gives its selection.
TEST_F(PreviewWindowTest, ASelectionStaysVisibleWithoutTheFocus) {
  for (const char* name : {"first", "second"}) state.ListView1.Add({name, picture});
  Select(1, true);
  ::SetFocus(window.Control(kIdLMDButton15));
  ASSERT_NE(::GetFocus(), list);
  PrintedList printed(list);
  const HDC memory = printed.memory;
  printed.Print();
  const auto highlighted = [&](const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += ::GetPixel(memory, x, y) == ::GetSysColor(COLOR_HIGHLIGHT) ? 1 : 0;
    return n;
  };
  // Read after the paint, which lays the entries out.
  RECT label{LVIR_LABEL, 0, 0, 0}, unselected{LVIR_LABEL, 0, 0, 0};
  ASSERT_TRUE(::SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label)));
  ::SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&unselected));
  EXPECT_GT(highlighted(label), (label.right - label.left) * (label.bottom - label.top) / 4)
      << "the selected caption is not drawn in the highlight colour";
  EXPECT_EQ(highlighted(unselected), 0);
}

}  // namespace
}  // namespace velmora
