// The wallpaper list's editing through the real main window: the list view's own selection
// messages, the buttons, a drop built in process and a real file deleted.
#include <gtest/gtest.h>
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "shell_fixture.h"
#include "support/steady_tray.h"
#include "ui/command_button.h"

namespace velmora {
namespace {

class ListEditingWindowTest : public ::testing::Test {
 protected:
  ListEditingWindowTest()
      : state(Real(fake.View())),
        editor(ListEditorParts(state, views.main)),
        form(MainFormParts(state, views.main), Links()),
        window(form, MainWindowPartsOf(state, views)) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    KeepNotificationAreaShown();
    window.Create(nullptr);
    list = window.Control(kIdListView1);
  }
  ~ListEditingWindowTest() override {
    window.Destroy();
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  MainFormLinks Links() {
    rig.list = &editor;
    return rig.Links();
  }
  // The real file system, so that "Delete File" deletes a real file.
  Platform Real(Platform p) {
    p.files = &files;
    return p;
  }

  void Click(int id) {
    ::SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(window.Control(id)));
  }
  void Select(int index, bool on) { SelectListItem(list, index, on); }
  // The list as the list view shows it: captions, "*" after a selected one.
  std::string Shown() {
    std::string out;
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[300] = {};
      LVITEMA item{};
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
      if (!out.empty()) out += ' ';
      out += text;
      if (::SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_SELECTED)) out += '*';
    }
    return out;
  }
  void Pump() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
  }
  // The caption as shown once its interval has passed.
  std::string GroupCaption() {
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

  FakePlatform fake;
  Win32FileSystem files;
  AppState state;
  MainWindowViews views;
  WallpaperListEditor editor;
  MainFormRig rig{state, views.main};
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
  Click(kIdLMDButton17);  // Move Up
  EXPECT_EQ(Shown(), "B* A D* C");
  EXPECT_EQ(state.ListView1.Item(0).path, "C:\\B");

  Select(-1, true);  // what Ctrl+A does
  EXPECT_EQ(state.ListView1.SelectedCount(), 4);
  Click(kIdLMDButton15);  // Next: only the entry after the first selected one
  EXPECT_EQ(Shown(), "B A* D C");
  Click(kIdLMDButton18);  // Remove
  EXPECT_EQ(Shown(), "B D C");
  EXPECT_EQ(GroupCaption(), "Wallpaper List - 3 images");
}

// "Add" and "Insert" share one handler, told apart by the button that was clicked.
TEST_F(ListEditingWindowTest, InsertPutsThePicturesBeforeTheSelectionAndAddAppendsThem) {
  for (const char* name : {"A", "B", "C"}) state.ListView1.Add({name, std::string("C:\\") + name});
  Select(1, true);
  fake.dialogs.pictureAnswers.push_back({"C:\\X.jpg"});
  Click(kIdLMDButton12);
  fake.dialogs.pictureAnswers.push_back({"C:\\Y.jpg"});
  Click(kIdLMDButton19);
  std::string paths;
  for (int i = 0; i < state.ListView1.Count(); ++i) paths += state.ListView1.Item(i).path + " ";
  EXPECT_EQ(paths, "C:\\A C:\\X.jpg C:\\B C:\\C C:\\Y.jpg ");
}

TEST_F(ListEditingWindowTest, GroupBoxesAreControlsNamedByTheirCaptions) {
  HWND box = window.Control(kIdGroupBoxes + static_cast<int>(MainGroup::WallpaperList));
  ASSERT_NE(box, nullptr);
  char className[32] = {};
  ::GetClassNameA(box, className, sizeof className);
  EXPECT_STREQ(className, "Button");
  EXPECT_EQ(::GetWindowLongPtrA(box, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  EXPECT_EQ(GroupCaption(), "Wallpaper List");
  char text[64] = {};
  ::GetWindowTextA(window.Control(kIdGroupBoxes + static_cast<int>(MainGroup::Preview)), text,
                   sizeof text);
  EXPECT_STREQ(text, "Preview");
}

// The group box's WM_SETTEXT count, by a subclass of the real control.
LRESULT CALLBACK CountSetText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR counter) {
  if (message == WM_SETTEXT) ++*reinterpret_cast<int*>(counter);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(ListEditingWindowTest, AScanPaintsTheCountAtMostEvery50MsAndAlwaysTheLast) {
  HWND box = window.Control(kIdGroupBoxes + static_cast<int>(MainGroup::WallpaperList));
  int setText = 0;
  ASSERT_TRUE(::SetWindowSubclass(box, CountSetText, 1, reinterpret_cast<DWORD_PTR>(&setText)));
  const ULONGLONG start = ::GetTickCount64();
  state.ListView1.BeginUpdate();
  for (int i = 0; i < 400; ++i) {  // as a scan adds: an entry, then the messages run
    state.ListView1.Add({"p.jpg", "C:\\p" + std::to_string(i) + ".jpg"});
    Pump();
    if (i % 50 == 0) ::Sleep(20);
  }
  state.ListView1.EndUpdate();
  const ULONGLONG elapsed = ::GetTickCount64() - start;
  EXPECT_EQ(GroupCaption(), "Wallpaper List - 400 images");
  EXPECT_GE(setText, 2);
  EXPECT_LE(static_cast<ULONGLONG>(setText), elapsed / 50 + 3) << "in " << elapsed << " ms";
  ::RemoveWindowSubclass(box, CountSetText, 1);
}

// A drop as the shell hands it over: DROPFILES followed by the wide names, ending in two NULs.
HGLOBAL MakeDrop(const std::vector<std::wstring>& names) {
  std::size_t chars = 1;
  for (const std::wstring& name : names) chars += name.size() + 1;
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* p = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& name : names) {
    std::memcpy(p, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    p += name.size() + 1;
  }
  ::GlobalUnlock(memory);
  return memory;
}

TEST_F(ListEditingWindowTest, ADropInsertsAtTheFirstSelectedEntryAndCutsLongNames) {
  EXPECT_TRUE(::GetWindowLongPtrA(window.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  state.ListView1.Add({"A", "C:\\A"});
  state.ListView1.Add({"B", "C:\\B"});
  Select(1, true);
  const std::string longName = "C:\\" + std::string(400, 'x') + ".jpg";
  ::SendMessageA(
      window.Handle(), WM_DROPFILES,
      reinterpret_cast<WPARAM>(MakeDrop(
          {L"C:\\p\\one.jpg", L"C:\\folder", std::wstring(longName.begin(), longName.end())})),
      0);
  EXPECT_EQ(Shown(), "A one.jpg folder " + std::string(252, 'x') + " B*");
  EXPECT_EQ(state.ListView1.Item(3).path, longName.substr(0, 255));
  EXPECT_EQ(GroupCaption(), "Wallpaper List - 5 images");
}

// A dropped file named outside the code page comes by a name that opens it; one with no such name
// (here: it does not exist, so it has no short name) is left out, not kept with a '?'.
TEST_F(ListEditingWindowTest, ADroppedNameOutsideTheCodePageIsKeptByANameThatOpensIt) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"velmora_drop_\u65E5\u672C.jpg";
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::CloseHandle(file);
  ::SendMessageA(
      window.Handle(), WM_DROPFILES,
      reinterpret_cast<WPARAM>(MakeDrop({path, std::wstring(temp) + L"gone_\u0141.jpg"})), 0);
  const std::string kept = state.ListView1.Count() == 1 ? state.ListView1.Item(0).path : "";
  const bool opens = ::GetFileAttributesA(kept.c_str()) != INVALID_FILE_ATTRIBUTES;
  ::DeleteFileW(path.c_str());
  ASSERT_EQ(state.ListView1.Count(), 1);
  EXPECT_EQ(kept.find('?'), std::string::npos) << kept;
  EXPECT_TRUE(opens) << kept << " names no file";
}

// The test script points Wine's Recycle Bin at a folder of the build (XDG_DATA_HOME), where the
// recycled file must arrive.
TEST_F(ListEditingWindowTest, DeleteFileSendsTheRealFileToTheRecycleBin) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  const std::string name = "velmora_delete_file_test.jpg";
  const std::string path = std::string(folder) + name;
  files.WriteWholeFile(path, "not really a picture");
  ASSERT_TRUE(files.IsFile(path));
  state.ListView1.Add({name, path});
  Select(0, true);
  fake.dialogs.messageAnswers = {DialogAnswer::No, DialogAnswer::Yes};
  Click(kIdLMDButton2);
  EXPECT_TRUE(files.IsFile(path));
  Click(kIdLMDButton2);
  EXPECT_FALSE(files.IsFile(path));
  EXPECT_EQ(fake.dialogs.messageAnswers.size(), 0u);
  EXPECT_EQ(Shown(), name + "*");  // the entry stays

  char trash[MAX_PATH] = {};
  if (::GetEnvironmentVariableA("XDG_DATA_HOME", trash, MAX_PATH) == 0)
    GTEST_SKIP() << "no Recycle Bin folder of the test's own";
  std::string recycled = std::string("Z:") + trash + "/Trash/files/" + name;
  std::replace(recycled.begin(), recycled.end(), '/', '\\');
  EXPECT_TRUE(files.IsFile(recycled)) << recycled;
  ::DeleteFileA(recycled.c_str());
}

// The keys as the list view passes them on, with the thread's Ctrl key held or not.
void PressKey(HWND control, WPARAM key, bool ctrl) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  ::SetKeyboardState(keys);
  ::SendMessageA(control, WM_KEYDOWN, key, 1);
  ::SendMessageA(control, WM_KEYUP, key, 0xC0000001);
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
}

struct SelectEvents : WallpaperListListener {
  void EntrySelected(int, bool) override { ++count; }
  int count = 0;
};

TEST_F(ListEditingWindowTest, CtrlASelectsEveryPictureAtOnceAndDeleteRemovesTheSelectedOnes) {
  constexpr int kCount = 100000;
  state.ListView1.BeginUpdate();
  for (int i = 0; i < kCount; ++i)
    state.ListView1.Add({std::to_string(i), "C:\\pictures\\" + std::to_string(i) + ".jpg"});
  state.ListView1.EndUpdate();
  SelectEvents events;
  state.ListView1.AddListener(&events);
  ::SetFocus(list);
  PressKey(list, 'A', true);
  EXPECT_EQ(state.ListView1.SelectedCount(), kCount);
  EXPECT_EQ(events.count, 1) << "one selection change, so one preview load";
  EXPECT_EQ(::SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), kCount);
  PressKey(list, 'A', false);  // a plain A is type-ahead, not a selection of all
  EXPECT_EQ(events.count, 1);

  Select(-1, false);
  Select(3, true);
  Select(5, true);
  PressKey(list, VK_DELETE, false);
  EXPECT_EQ(state.ListView1.Count(), kCount - 2);
  EXPECT_EQ(state.ListView1.Item(3).path, "C:\\pictures\\4.jpg");
  EXPECT_EQ(state.ListView1.SelectedCount(), 0);
  PressKey(list, VK_DELETE, true);  // Ctrl+Delete is not the key
  EXPECT_EQ(state.ListView1.Count(), kCount - 2);
  state.ListView1.RemoveListener(&events);
}

TEST_F(ListEditingWindowTest, EnterOnAFocusedButtonClicksIt) {
  for (const char* name : {"A", "B", "C"}) state.ListView1.Add({name, std::string("C:\\") + name});
  Select(0, true);
  HWND next = window.Control(kIdLMDButton15);
  ::SetFocus(next);
  MSG enter{next, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
  EXPECT_TRUE(ClickFocusedButtonOnEnter(enter));
  EXPECT_EQ(Shown(), "A B* C");
  MSG other{next, WM_KEYDOWN, 'X', 1, 0, {}};
  EXPECT_FALSE(ClickFocusedButtonOnEnter(other));
  MSG inList{list, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
  EXPECT_FALSE(ClickFocusedButtonOnEnter(inList));
}

// Pictures added to a list that already shows some (Add Directory, a scan, Insert) get places of
// their own, inside the range the list scrolls over.
TEST_F(ListEditingWindowTest, AddingToAShownListLaysTheNewEntriesOut) {
  ::SetWindowPos(window.Handle(), nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
  ::ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
  for (int i = 0; i < 20; ++i) state.ListView1.Add({std::to_string(i), "C:\\" + std::to_string(i)});
  ::UpdateWindow(list);
  state.ListView1.BeginUpdate();
  for (int i = 20; i < 2020; ++i)
    state.ListView1.Add({std::to_string(i), "C:\\" + std::to_string(i)});
  state.ListView1.EndUpdate();
  ::UpdateWindow(list);
  std::set<std::pair<LONG, LONG>> places;
  RECT view{};
  ::SendMessageA(list, LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(&view));
  SCROLLINFO scroll{};
  scroll.cbSize = sizeof scroll;
  scroll.fMask = SIF_RANGE | SIF_PAGE;
  ASSERT_TRUE(::GetScrollInfo(list, SB_VERT, &scroll));
  for (int i = 0; i < state.ListView1.Count(); ++i) {
    POINT p{};
    ::SendMessageA(list, LVM_GETITEMPOSITION, i, reinterpret_cast<LPARAM>(&p));
    places.insert({p.x, p.y});
  }
  EXPECT_EQ(places.size(), 2020u) << "entries share places";
  RECT last{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(::SendMessageA(list, LVM_GETITEMRECT, 2019, reinterpret_cast<LPARAM>(&last)));
  EXPECT_LE(last.bottom, scroll.nMax + 1 + 8) << "the last entry is out of scroll range";

  // End selects the last entry and scrolls it into view.
  ::SetFocus(list);
  ::SendMessageA(list, WM_KEYDOWN, VK_END, 1);
  ::UpdateWindow(list);
  EXPECT_TRUE(state.ListView1.Selected(2019));
  RECT client{};
  ::GetClientRect(list, &client);
  RECT shown{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(::SendMessageA(list, LVM_GETITEMRECT, 2019, reinterpret_cast<LPARAM>(&shown)));
  EXPECT_GE(shown.top, 0);
  EXPECT_LE(shown.bottom, client.bottom);
}

}  // namespace
}  // namespace velmora
