// The wallpaper list's editing through the real main window: the list view's own selection
// messages, the buttons, a drop built in process and a real file deleted.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "app/main_window.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "shell_fixture.h"
#include "support/steady_tray.h"

namespace velmora {
namespace {

// Runs the real window over fake platform services, with real files. Tests change the model or
// send messages to the window, then compare what the controls show with what the model holds.
class ListEditingWindowTest : public ::testing::Test {
 protected:
  ListEditingWindowTest()
      : state(Real(fake.View())),
        editor(state),
        form(state, {.List = &editor}),
        window(form, state) {
    // The list view's class has to be registered before Create makes the window's controls.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    KeepNotificationAreaShown();
    window.Create(nullptr);
    list = window.Control(kIdListView1);
  }
  // The window goes first, while the state and form it refers to still exist. Messages left in the
  // thread's queue are then removed without being dispatched, so the next test doesn't receive
  // them.
  ~ListEditingWindowTest() override {
    window.Destroy();
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The real file system, so that "Delete File" deletes a real file.
  Platform Real(Platform p) {
    // Only the file system is replaced; the other services stay those of the fake, which is how a
    // test can script the dialog answers.
    p.files = &files;
    return p;
  }

  // Sends the notification a pressed button sends its parent. SendMessage returns after the window
  // has handled it, so results can be checked at once.
  void Click(int id) {
    ::SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(window.Control(id)));
  }
  void Select(int index, bool on) { SelectListItem(list, index, on); }
  // The list as the list view shows it: captions, "*" after a selected one.
  std::string Shown() {
    // Reads the control and not the model, so a model change that never reached the window shows
    // up as a difference.
    std::string out;
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[300] = {};
      LVITEMA item{};
      item.pszText = text;
      // Bounds the copy, terminator included. The longest caption in these tests has 252
      // characters and fits.
      item.cchTextMax = sizeof text;
      ::SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
      if (!out.empty()) out += ' ';
      out += text;
      if (::SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_SELECTED)) out += '*';
    }
    return out;
  }
  // Dispatches what is queued and returns without waiting for more.
  void Pump() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
  }
  // The caption as shown once its interval has passed.
  std::string GroupCaption() {
    // 120 ms is more than two of the caption's 50 ms intervals. Messages are dispatched
    // throughout, in waits of at most 10 ms, so a delayed caption can still arrive.
    const ULONGLONG end = ::GetTickCount64() + 120;
    while (::GetTickCount64() < end) {
      Pump();
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    char text[64] = {};
    ::GetWindowTextA(window.Control(kIdGroupBoxes + static_cast<int>(MainGroup::WallpaperList)),
                     text, sizeof text);
    return text;
  }

  // Members are built in this order and destroyed in reverse: fake and files must precede state,
  // which takes their addresses, and state must precede the editor, form and window built on it.
  FakePlatform fake;
  Win32FileSystem files;
  AppState state;
  WallpaperListEditor editor;
  TMainForm form;
  MainWindow window;
  HWND list = nullptr;
};

TEST_F(ListEditingWindowTest, SelectionInTheListViewReachesTheModelAndMoveUpShowsInIt) {
  for (const char* name : {"A", "B", "C", "D"})
    state.ListView1.Add({name, std::string("C:\\") + name});
  Select(1, true);
  Select(3, true);
  EXPECT_EQ(state.ListView1.FirstSelectedIndex(), 1);
  EXPECT_EQ(state.ListView1.SelectedCount(), 2);
  // B and D each change places with the entry above: A B C D becomes B A D C, and both stay
  // selected.
  Click(kIdLMDButton17);  // Move Up
  EXPECT_EQ(Shown(), "B* A D* C");
  // The path has moved with its caption, so the model was reordered and not just the view.
  EXPECT_EQ(state.ListView1.Item(0).path, "C:\\B");

  Select(-1, true);  // what Ctrl+A does
  EXPECT_EQ(state.ListView1.SelectedCount(), 4);
  Click(kIdLMDButton15);  // Next: only the entry after the first selected one
  EXPECT_EQ(Shown(), "B A* D C");
  // Next left only A selected, so A alone is removed and nothing is selected afterwards.
  Click(kIdLMDButton18);  // Remove
  EXPECT_EQ(Shown(), "B D C");
  EXPECT_EQ(GroupCaption(), "Wallpaper List - 3 images");
}

TEST_F(ListEditingWindowTest, GroupBoxesAreControlsNamedByTheirCaptions) {
  HWND box = window.Control(kIdGroupBoxes + static_cast<int>(MainGroup::WallpaperList));
  ASSERT_NE(box, nullptr);
  char className[32] = {};
  ::GetClassNameA(box, className, sizeof className);
  EXPECT_STREQ(className, "Button");
  // Group boxes share the "Button" class with push buttons; only the type bits of the style tell
  // them apart.
  EXPECT_EQ(::GetWindowLongPtrA(box, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  // With an empty list the caption carries no count.
  EXPECT_EQ(GroupCaption(), "Wallpaper List");
  char text[64] = {};
  ::GetWindowTextA(window.Control(kIdGroupBoxes + static_cast<int>(MainGroup::Preview)), text,
                   sizeof text);
  EXPECT_STREQ(text, "Preview");
}

// The group box's WM_SETTEXT count, by a subclass of the real control.
LRESULT CALLBACK CountSetText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR counter) {
  // The counter's address arrives as the subclass's reference data. The message must still be
  // passed on, or the caption would never change.
  if (message == WM_SETTEXT) ++*reinterpret_cast<int*>(counter);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(ListEditingWindowTest, AScanPaintsTheCountAtMostEvery50MsAndAlwaysTheLast) {
  HWND box = window.Control(kIdGroupBoxes + static_cast<int>(MainGroup::WallpaperList));
  int setText = 0;
  // The subclass keeps a pointer to the local setText, so it has to be removed before the test
  // returns.
  ASSERT_TRUE(::SetWindowSubclass(box, CountSetText, 1, reinterpret_cast<DWORD_PTR>(&setText)));
  const ULONGLONG start = ::GetTickCount64();
  state.ListView1.BeginUpdate();
  for (int i = 0; i < 400; ++i) {  // as a scan adds: an entry, then the messages run
    state.ListView1.Add({"p.jpg", "C:\\p" + std::to_string(i) + ".jpg"});
    Pump();
    // Sleeps at i = 0, 50, up to 350: eight times, about 160 ms in all, so that several intervals
    // pass during the scan.
    if (i % 50 == 0) ::Sleep(20);
  }
  state.ListView1.EndUpdate();
  const ULONGLONG elapsed = ::GetTickCount64() - start;
  EXPECT_EQ(GroupCaption(), "Wallpaper List - 400 images");
  EXPECT_GE(setText, 2);
  // For 200 ms the limit is 200 / 50 + 3 = 7 updates for 400 entries. The 3 leaves room for the
  // start and for updates during GroupCaption's wait, which elapsed doesn't include.
  EXPECT_LE(static_cast<ULONGLONG>(setText), elapsed / 50 + 3) << "in " << elapsed << " ms";
  ::RemoveWindowSubclass(box, CountSetText, 1);
}

// A drop as the shell hands it over: DROPFILES followed by the ANSI names, ending in two NULs.
HGLOBAL MakeDrop(const std::vector<std::string>& names) {
  // Starts at 1 for the NUL that ends the list. Names "a" and "bc" need 1 + 2 + 3 = 6 bytes.
  std::size_t chars = 1;
  for (const std::string& name : names) chars += name.size() + 1;
  // GHND zeroes the block, so the closing NUL and the DROPFILES fields not set below are already
  // 0.
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  // The names' offset in bytes from the start of the structure.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  char* p = reinterpret_cast<char*>(drop + 1);
  for (const std::string& name : names) {
    std::memcpy(p, name.c_str(), name.size() + 1);
    p += name.size() + 1;
  }
  ::GlobalUnlock(memory);
  // The block is not freed here; its handle goes to the window as the drop.
  return memory;
}

// B is the first selected entry, so the three names go in before it in their own order and B stays
// selected. The long name has 3 + 400 + 4 = 407 characters and its path is cut to 255. Without
// "C:\" that leaves a caption of 252 x's, the extension lost.
TEST_F(ListEditingWindowTest, ADropInsertsAtTheFirstSelectedEntryAndCutsLongNames) {
  EXPECT_TRUE(::GetWindowLongPtrA(window.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  state.ListView1.Add({"A", "C:\\A"});
  state.ListView1.Add({"B", "C:\\B"});
  Select(1, true);
  const std::string longName = "C:\\" + std::string(400, 'x') + ".jpg";
  ::SendMessageA(window.Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({"C:\\p\\one.jpg", "C:\\folder", longName})), 0);
  EXPECT_EQ(Shown(), "A one.jpg folder " + std::string(252, 'x') + " B*");
  EXPECT_EQ(state.ListView1.Item(3).path, longName.substr(0, 255));
  EXPECT_EQ(GroupCaption(), "Wallpaper List - 5 images");
}

TEST_F(ListEditingWindowTest, DeleteFileRemovesTheRealFile) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  // GetTempPath's result ends in a backslash, so the name can follow directly.
  const std::string path = std::string(folder) + "velmora_delete_file_test.jpg";
  files.WriteWholeFile(path, "not really a picture");
  ASSERT_TRUE(files.IsFile(path));
  state.ListView1.Add({"velmora_delete_file_test.jpg", path});
  Select(0, true);
  // One answer for each click below: the first refuses and must leave the file alone, the second
  // confirms. The entry stays selected in between, so both clicks concern the same file.
  fake.dialogs.messageAnswers = {DialogAnswer::No, DialogAnswer::Yes};
  Click(kIdLMDButton2);
  EXPECT_TRUE(files.IsFile(path));
  Click(kIdLMDButton2);
  EXPECT_FALSE(files.IsFile(path));
  EXPECT_EQ(Shown(), "velmora_delete_file_test.jpg*");  // the entry stays
}

}  // namespace
}  // namespace velmora
